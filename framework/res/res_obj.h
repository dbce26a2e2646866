#pragma once
// One loaded packaged resource with its holder count. Records are recycled through a small
// pool, so a released record must not be used again by whoever released it.

#include <memory>
#include <string>

#include "framework/base/varn_obj_list.h"
#include "framework/res/binary_object.h"

namespace fw {

class ResObj {
public:
    int RefCnt = 0;
    // Without extension: what the packaged-resource loader is given.
    std::string Path;
    // As requested: the cache key.
    std::string OriginPath;
    // File name without directory and extension.
    std::string Name;
    // The extension with its dot, or empty.
    std::string Ext;

    BinaryObject* Content() const { return _content.get(); }
    const std::shared_ptr<BinaryObject>& SharedContent() const { return _content; }
    bool HasContent() const { return _content != nullptr; }
    void SetContent(std::shared_ptr<BinaryObject> content) { _content = std::move(content); }
    // Drops the content; the bytes go too if nobody else holds them.
    void ReleaseContent();

    // Prepares the record for a path: one holder, no content.
    void Reset(const std::string& originPath);
    void Clear();

    // A record from the pool (the most recently recycled) or a new one.
    static ResObj* Take();
    // Back to the pool, cleared; a record already pooled is not added twice.
    static void Recycle(ResObj* record);
    static int PoolCount();

private:
    ResObj() = default;

    std::shared_ptr<BinaryObject> _content;
    bool _pooled = false;

    static VarnObjList<ResObj*>& Pool();
};

}  // namespace fw
