/*
 * Fetches one image as a routine that yields a frame at a time while the transfer runs, then
 * decodes the body and reports through the callback. Failures to start, transfer or decode meet in
 * one error path at the end.
 */
#include "http/net_image_loader.h"

#include <utility>

#include "framework/base/lum_log.h"
#include "http/held_transfer.h"

namespace http {

// The arguments are taken by value because the routine outlives the call that started it.
fw::CorRoutine NetImageLoader::Download(std::string url, bool isCache, NetImageCallback callback) {
    engine::HttpRequest request;
    request.Url = url;
    request.TimeoutMs = NetAssetMgr::S_DownloadTimeout * 1000;
    HeldTransfer transfer(std::move(request));
    while (transfer.Running()) co_await fw::WaitForFrames{1};
    const engine::HttpResponse* r = transfer.Done();
    std::string error;
    if (r == nullptr) {
        error = "the request could not start";
    } else if (r->Failed()) {
        error = r->Error;
    } else {
        auto image = engine::ImageDecoder::Decode(r->Body, &error);
        if (image) {
            if (isCache && NetAssetMgr::IsValidate()) {
                // Stores the body as received, and reads the size before the image is moved from
                // below.
                NetAssetMgr::GetInstance()->AddCachedNetImage(url, image->Width, image->Height, r->Body);
            }
            auto shared = std::make_shared<const engine::DecodedImage>(std::move(*image));
            if (callback) callback(false, std::move(shared), "");
            co_return;
        }
    }
    fw::LumLog::LogE("UIHttpImage Download Image Error:" + url + " " + error);
    if (callback) callback(true, nullptr, error);
}

}  // namespace http
