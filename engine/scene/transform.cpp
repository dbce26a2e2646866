/*
 * Keeps a local position, rotation and scale, and derives world values from them on demand.
 * Setters store the new value and mark the subtree dirty; LocalToWorldMatrix rebuilds the cached
 * matrix on the next read, parents first. World setters convert into the parent's space and go
 * through the local ones, while hierarchy calls pass to the owning GameObject.
 */
#include "engine/scene/transform.h"

#include "engine/scene/game_object.h"
#include "engine/scene/rect_transform.h"

namespace engine {

// The early stop relies on LocalToWorldMatrix cleaning the parents before the child, so that
// reading a child leaves no dirty ancestor above it.
void Transform::MarkDirty() {
    // A dirty transform's descendants are dirty already, so the walk stops there.
    if (_dirty) return;
    _dirty = true;
    // Counts only the step from clean to dirty: three setter calls with no matrix read between
    // them raise the version by one at most.
    ++_version;
    for (int i = 0, n = _owner->ChildCount(); i < n; ++i) _owner->GetChild(i)->_transform.MarkDirty();
}

void Transform::SetLocalPositionRaw(Vector3 p) {
    if (p == _localPosition) return;
    _localPosition = p;
    MarkDirty();
}

void Transform::SetLocalPosition(Vector3 p) {
    // The rect is told before the value is stored, so LocalPosition() still gives the old position
    // during this call.
    if (_rect) _rect->OnLocalPositionSet(p);
    SetLocalPositionRaw(p);
}

void Transform::SetLocalEulerAngles(Vector3 e) {
    if (e == _localEuler) return;
    _localEuler = e;
    MarkDirty();
}

void Transform::SetLocalScale(Vector3 s) {
    if (s == _localScale) return;
    _localScale = s;
    MarkDirty();
}

void Transform::SetLocalPositionAndRotation(Vector3 p, Vector3 euler) {
    SetLocalPosition(p);
    SetLocalEulerAngles(euler);
}

const Matrix3x4& Transform::LocalToWorldMatrix() const {
    if (_dirty) {
        Matrix3x4 local = Matrix3x4::TRS(_localPosition, _localEuler, _localScale);
        GameObject* parent = _owner->Parent();
        // Recursion brings the whole parent chain up to date before this matrix is marked clean.
        _world = parent ? parent->_transform.LocalToWorldMatrix() * local : local;
        _dirty = false;
    }
    return _world;
}

uint32_t Transform::Version() const {
    // Reading settles the matrix, so the next change anywhere above bumps the version again.
    LocalToWorldMatrix();
    return _version;
}

Vector3 Transform::Position() const { return LocalToWorldMatrix().Translation(); }

void Transform::SetPosition(Vector3 p) {
    GameObject* parent = _owner->Parent();
    // With an unrotated parent at x 10 and scale 2, a world x of 14 becomes a local x of 2.
    SetLocalPosition(parent ? parent->_transform.LocalToWorldMatrix().Inverse().MultiplyPoint(p) : p);
}

Vector3 Transform::EulerAngles() const {
    Vector3 e = _localEuler;
    for (GameObject* p = _owner->Parent(); p; p = p->Parent()) e += p->_transform._localEuler;
    return e;
}

void Transform::SetEulerAngles(Vector3 e) {
    GameObject* parent = _owner->Parent();
    // Undoes the sum made by EulerAngles: under a parent at 30 degrees, asking for 90 stores 60.
    SetLocalEulerAngles(parent ? e - parent->_transform.EulerAngles() : e);
}

Vector3 Transform::LossyScale() const {
    Vector3 s = _localScale;
    for (GameObject* p = _owner->Parent(); p; p = p->Parent())
        s = Vector3::Scale(s, p->_transform._localScale);
    return s;
}

Vector3 Transform::TransformPoint(Vector3 local) const { return LocalToWorldMatrix().MultiplyPoint(local); }
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    return LocalToWorldMatrix().Inverse().MultiplyPoint(world);
}
Vector3 Transform::TransformVector(Vector3 local) const { return LocalToWorldMatrix().MultiplyVector(local); }
Vector3 Transform::InverseTransformVector(Vector3 world) const {
    return LocalToWorldMatrix().Inverse().MultiplyVector(world);
}

Transform* Transform::Parent() const {
    GameObject* p = _owner->Parent();
    return p ? p->GetTransform() : nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    _owner->SetParent(parent ? parent->_owner : nullptr, worldPositionStays);
}

int Transform::ChildCount() const { return _owner->ChildCount(); }

Transform* Transform::GetChild(int index) const {
    GameObject* c = _owner->GetChild(index);
    return c ? c->GetTransform() : nullptr;
}

Transform* Transform::Find(std::string_view path) const {
    GameObject* c = _owner->FindChild(path);
    return c ? c->GetTransform() : nullptr;
}

int Transform::GetSiblingIndex() const { return _owner->GetSiblingIndex(); }
void Transform::SetSiblingIndex(int index) { _owner->SetSiblingIndex(index); }
void Transform::SetAsFirstSibling() { _owner->SetSiblingIndex(0); }
// The index is far above any real child count, so this relies on the GameObject to bring it down
// to the last place.
void Transform::SetAsLastSibling() { _owner->SetSiblingIndex(1 << 30); }

bool Transform::IsChildOf(const Transform* parent) const {
    // A transform counts as a child of itself, and a null parent gives false.
    return parent && (parent == this || _owner->IsChildOf(parent->_owner));
}

}  // namespace engine
