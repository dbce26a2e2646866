#include "framework/res/res_obj.h"

#include <vector>

#include "framework/res/file_util.h"

namespace fw {

namespace {

// Every record ever made lives here until the process ends; the pool and the cache only
// point into it, so a record is never freed while someone might still hold it.
std::vector<std::unique_ptr<ResObj>>& Arena() {
    static std::vector<std::unique_ptr<ResObj>> arena;
    return arena;
}

}  // namespace

VarnObjList<ResObj*>& ResObj::Pool() {
    static VarnObjList<ResObj*> pool(5);
    return pool;
}

void ResObj::ReleaseContent() { _content.reset(); }

void ResObj::Reset(const std::string& originPath) {
    RefCnt = 1;
    OriginPath = originPath;
    std::string fullName = FileUtil::GetFullName(originPath);
    Name = FileUtil::EraseExtension(fullName);
    Ext = FileUtil::GetExtension(fullName).value_or(std::string());
    // Only the file name loses its extension: a dot in a folder name stays.
    Path = originPath.substr(0, originPath.size() - fullName.size()) + Name;
    _content.reset();
}

void ResObj::Clear() {
    RefCnt = 0;
    Path.clear();
    OriginPath.clear();
    Name.clear();
    Ext.clear();
    _content.reset();
}

ResObj* ResObj::Take() {
    VarnObjList<ResObj*>& pool = Pool();
    if (pool.Count() > 0) {
        ResObj* record = pool.Get(pool.Count() - 1);
        pool.RemoveAt(pool.Count() - 1);
        record->_pooled = false;
        return record;
    }
    Arena().push_back(std::unique_ptr<ResObj>(new ResObj()));
    return Arena().back().get();
}

void ResObj::Recycle(ResObj* record) {
    if (record == nullptr || record->_pooled) return;
    record->Clear();
    record->_pooled = true;
    Pool().Add(record);
}

int ResObj::PoolCount() { return Pool().Count(); }

}  // namespace fw
