#pragma once
// Placement of a GameObject: local position, euler rotation (degrees) and scale, and the world
// values derived through the parent chain. Every GameObject has exactly one, inside itself.

#include <string_view>

#include "engine/core/math.h"

namespace engine {

class GameObject;
class RectTransform;

class Transform {
public:
    GameObject* GetGameObject() const { return _owner; }

    Vector3 LocalPosition() const { return _localPosition; }
    void SetLocalPosition(Vector3 p);
    Vector3 LocalEulerAngles() const { return _localEuler; }
    void SetLocalEulerAngles(Vector3 e);
    Vector3 LocalScale() const { return _localScale; }
    void SetLocalScale(Vector3 s);
    void SetLocalPositionAndRotation(Vector3 p, Vector3 euler);

    Vector3 Position() const;
    void SetPosition(Vector3 p);
    // Sum of the euler angles up the chain: exact for rotations about z, which is all 2D uses.
    Vector3 EulerAngles() const;
    void SetEulerAngles(Vector3 e);
    // Product of the scales up the chain (ignores skew from rotated non-uniform scales).
    Vector3 LossyScale() const;

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformVector(Vector3 local) const;
    Vector3 InverseTransformVector(Vector3 world) const;
    const Matrix3x4& LocalToWorldMatrix() const;
    Matrix3x4 WorldToLocalMatrix() const { return LocalToWorldMatrix().Inverse(); }
    void Translate(Vector3 delta) { SetLocalPosition(_localPosition + delta); }

    // Hierarchy, forwarded to the GameObject.
    Transform* Parent() const;
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const;
    Transform* GetChild(int index) const;
    // Child by name, or by a path of names "a/b/c" below this one; inactive children included.
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling();
    void SetAsLastSibling();
    bool IsChildOf(const Transform* parent) const;

    // The RectTransform of the same object, or nullptr.
    RectTransform* GetRectTransform() const { return _rect; }

    // Bumped on every change of this transform or an ancestor; renderers cache against it.
    uint32_t Version() const;

private:
    friend class GameObject;
    friend class RectTransform;
    explicit Transform(GameObject* owner) : _owner(owner) {}
    void MarkDirty();
    void SetLocalPositionRaw(Vector3 p);

    GameObject* _owner;
    RectTransform* _rect = nullptr;
    Vector3 _localPosition;
    Vector3 _localEuler;
    Vector3 _localScale = Vector3::One();
    mutable Matrix3x4 _world;
    mutable bool _dirty = true;
    mutable uint32_t _version = 1;
};

}  // namespace engine
