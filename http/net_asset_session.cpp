/*
 * Ends a group of downloads by dropping its handler and unregistering its ids, provided HttpMgr
 * still exists at that point.
 */
#include "http/net_asset_session.h"

#include "http/http_mgr.h"

namespace http {

void NetAssetSession::StopSession() {
    _totalCnt = _finishedCnt = _failCnt = 0;
    _handler = nullptr;
    IsOver = true;
    if (HttpMgr::IsValidate()) {
        for (const auto& [sid, url] : _httpSessionIds) HttpMgr::GetInstance()->UnRegisteFileHttpDownload(sid);
    }
    _httpSessionIds.clear();
}

}  // namespace http
