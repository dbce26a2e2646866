#pragma once
// The loaded packaged resources by path (letter case ignored), with holder counts. A record
// whose count reaches zero keeps its content until unused resources are unloaded.

#include <string>

#include "framework/base/varn_obj_dictionary.h"
#include "framework/base/varn_obj_list.h"
#include "framework/res/res_obj.h"

namespace fw {

class ResCache {
public:
    ~ResCache();

    // The cached record with one more holder, or a fresh one with a single holder.
    ResObj* Add(const std::string& path);
    // True when the resource is no longer held. Immediately: dropped and recycled at once.
    bool Remove(ResObj* resource, bool immediately);
    // Drops every record nobody holds, except those named in willUseAssets (each name
    // that saves a record is taken out of the list).
    void UnloadUnusedResources(VarnObjList<std::string>& willUseAssets);

    // The cached record for a path, or nullptr.
    ResObj* Find(const std::string& path) const;
    bool IsCached(const ResObj* resource) const;
    int Count() const { return _resources.Count(); }
    // Drops and recycles every record.
    void Clear();

private:
    VarnObjDictionary<std::string, ResObj*, OrdinalIgnoreCaseHash, OrdinalIgnoreCaseEqual> _resources;
};

}  // namespace fw
