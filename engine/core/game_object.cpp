/*
 * Builds the tree of objects and works out world poses from it. Objects are held by unique_ptr,
 * children by their parent and roots by their scene, so a move takes the pointer out of one list
 * and puts it into another. Where a change may alter activity, Lifecycle is asked to run the
 * callbacks due. World position, rotation and scale are not stored: each read walks up the parents
 * and combines their local values.
 */
#include "engine/core/game_object.h"
#include "engine/core/hierarchy_version.h"

#include <algorithm>
#include <functional>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/core/lifecycle.h"
#include "engine/core/scene.h"

namespace engine {
namespace {

using OwnedObjects = std::vector<std::unique_ptr<GameObject>>;

// The fields to set are private to GameObject, so SetParent, a friend's method, passes in the
// lambda that writes them; this function only walks the subtree.
void SetSceneRecursive(GameObject* object, Scene* scene, bool isTemplate,
                       const std::function<void(GameObject*, Scene*, bool)>& apply) {
    apply(object, scene, isTemplate);
    for (const auto& child : object->children()) SetSceneRecursive(child.get(), scene, isTemplate, apply);
}

}  // namespace

// --- Scene -----------------------------------------------------------------------------------

Scene::Scene(std::string name, std::string path, int buildIndex)
    : name_(std::move(name)), path_(std::move(path)), buildIndex_(buildIndex) {}

Scene::~Scene() = default;

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> roots;
    for (const auto& root : roots_)
        if (!root->destroyed_) roots.push_back(root.get());
    return roots;
}

// --- GameObject ------------------------------------------------------------------------------

GameObject::GameObject(Key, std::string objectName) : name(std::move(objectName)) {
    // Added directly and not through Attach, as the object has no scene yet. It becomes the first
    // component, and transform_ points at it for the object's whole life.
    auto t = std::make_unique<Transform>();
    t->gameObject_ = this;
    transform_ = t.get();
    components_.push_back(std::move(t));
}

GameObject::~GameObject() {
    // Children first, then components in reverse order of addition.
    children_.clear();
    while (!components_.empty()) components_.pop_back();
}

// RefreshActive reads parent_, scene_ and template_, so it comes after the linking. A child takes
// scene_ and template_ from its parent, and so stays inactive under a template or an inactive
// parent; a root becomes active at once.
GameObject* GameObject::Create(std::string objectName, Transform* parent) {
    auto owned = std::make_unique<GameObject>(Key{}, std::move(objectName));
    GameObject* object = owned.get();
    if (parent) {
        GameObject* p = parent->gameObject();
        object->parent_ = p;
        object->scene_ = p->scene_;
        object->template_ = p->template_;
        p->children_.push_back(std::move(owned));
    } else {
        Scene* scene = Lifecycle::Current().activeScene();
        object->scene_ = scene;
        scene->roots_.push_back(std::move(owned));
    }
    TouchHierarchy();
    Lifecycle::Current().RefreshActive(object);
    return object;
}

// Stores the object's own flag, which RefreshActive then weighs against the parent: switching on a
// child of an inactive parent runs no callback yet. On a template only the flag changes.
void GameObject::SetActive(bool value) {
    if (activeSelf_ == value || destroyed_) return;
    activeSelf_ = value;
    TouchHierarchy();
    if (!template_ && scene_) Lifecycle::Current().RefreshActive(this);
}

// The back pointer and the list entry are in place before ComponentAttached, since Awake may run
// inside that call and look up its object or the components beside it.
void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->gameObject_ = this;
    components_.push_back(std::move(component));
    ++componentsVersion_;
    TouchHierarchy();
    if (!template_ && scene_) Lifecycle::Current().ComponentAttached(raw);
}

std::string GameObject::Path() const { return parent_ ? parent_->Path() + "/" + name : name; }

namespace {

template <class Pred>
GameObject* FindFirst(GameObject* object, const Pred& pred) {
    if (!object->activeInHierarchy()) return nullptr;
    if (pred(object)) return object;
    for (const auto& child : object->children())
        if (GameObject* found = FindFirst(child.get(), pred)) return found;
    return nullptr;
}

template <class Pred>
GameObject* FindInScenes(const Pred& pred) {
    Lifecycle& rt = Lifecycle::Current();
    for (Scene* scene : {rt.activeScene(), rt.persistentScene()})
        for (GameObject* root : scene->GetRootGameObjects())
            if (GameObject* found = FindFirst(root, pred)) return found;
    return nullptr;
}

void CollectTagged(GameObject* object, const std::string& tag, std::vector<GameObject*>& out) {
    if (!object->activeInHierarchy()) return;
    if (object->tag == tag) out.push_back(object);
    for (const auto& child : object->children()) CollectTagged(child.get(), tag, out);
}

}  // namespace

GameObject* GameObject::Find(const std::string& objectName) {
    return FindInScenes([&](GameObject* o) { return o->name == objectName; });
}

GameObject* GameObject::FindWithTag(const std::string& value) {
    return FindInScenes([&](GameObject* o) { return o->tag == value; });
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& value) {
    std::vector<GameObject*> found;
    Lifecycle& rt = Lifecycle::Current();
    for (Scene* scene : {rt.activeScene(), rt.persistentScene()})
        for (GameObject* root : scene->GetRootGameObjects()) CollectTagged(root, value, found);
    return found;
}

// --- Component -------------------------------------------------------------------------------

Transform* Component::transform() const { return gameObject_->transform(); }
// gameObject_ is set after the component's constructor has returned, so these accessors, which do
// not test it, cannot be used there.
const std::string& Component::name() const { return gameObject_->name; }
const std::string& Component::tag() const { return gameObject_->tag; }
bool Component::CompareTag(const std::string& value) const { return gameObject_->tag == value; }

// Before the component is attached only the flag changes; ComponentAttached reads it later and
// then leaves out OnEnable for a disabled one.
void Component::SetEnabled(bool value) {
    if (enabled_ == value || destroyed_) return;
    enabled_ = value;
    if (gameObject_ && !gameObject_->template_ && gameObject_->scene_)
        Lifecycle::Current().OnComponentEnabledChanged(this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && gameObject_ && gameObject_->activeInHierarchy();
}

// --- Transform -------------------------------------------------------------------------------

Transform* Transform::parent() const {
    GameObject* p = gameObject()->parent_;
    return p ? p->transform_ : nullptr;
}

glm::mat4 Transform::localToWorldMatrix() const {
    glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition) * glm::toMat4(localRotation) *
                      glm::scale(glm::mat4(1.0f), localScale);
    const Transform* p = parent();
    return p ? p->localToWorldMatrix() * local : local;
}

glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

glm::vec3 Transform::position() const {
    const Transform* p = parent();
    return p ? p->TransformPoint(localPosition) : localPosition;
}

void Transform::SetPosition(const glm::vec3& world) {
    const Transform* p = parent();
    localPosition = p ? p->InverseTransformPoint(world) : world;
}

glm::quat Transform::rotation() const {
    const Transform* p = parent();
    return p ? p->rotation() * localRotation : localRotation;
}

// World rotation is parent times local, hence the parent's inverse on the left: under a parent at
// yaw 90, world yaw 120 is stored as 30. Normalizing keeps rounding errors from building up.
void Transform::SetRotation(const glm::quat& world) {
    const Transform* p = parent();
    localRotation = glm::normalize(p ? glm::inverse(p->rotation()) * world : world);
}

void Transform::SetPositionAndRotation(const glm::vec3& world, const glm::quat& worldRotation) {
    // A root (most moving objects) takes both as they are: one parent lookup for the two.
    if (!gameObject()->parent_) {
        localPosition = world;
        localRotation = glm::normalize(worldRotation);
        return;
    }
    SetPosition(world);
    SetRotation(worldRotation);
}

// Multiplies axis by axis and ignores the rotations in between, so it is an approximation for a
// child turned under an unevenly scaled parent: (2,1,1) and (3,1,1) give (6,1,1) at every angle.
glm::vec3 Transform::lossyScale() const {
    const Transform* p = parent();
    return p ? p->lossyScale() * localScale : localScale;
}

// Applies this object's scale, rotation and offset, then hands the result to the parent, up to the
// root. A root at (10,0,0) with scale 2 and no rotation takes (1,0,0) to (12,0,0).
glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    const Transform* p = parent();
    const glm::vec3 inParent = localPosition + localRotation * (localScale * local);
    return p ? p->TransformPoint(inParent) : inParent;
}

// Undoes TransformPoint in reverse: the outermost ancestor first, then at each level offset,
// rotation, scale. For the same root, 12 less 10 is 2, divided by 2 gives 1. The scales up the
// chain must be nonzero.
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    const Transform* p = parent();
    const glm::vec3 inParent = p ? p->InverseTransformPoint(world) : world;
    return (glm::inverse(localRotation) * (inParent - localPosition)) / localScale;
}

glm::vec3 Transform::InverseTransformDirection(const glm::vec3& world) const {
    return glm::inverse(rotation()) * world;
}

// Euler angles in degrees, applied Z, then X, then Y (roll, pitch, yaw), as level designers expect.
static glm::quat FromEuler(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    // In a quaternion product the rightmost factor acts first, which gives Z, X, Y. eulerAngles
    // extracts in the matching order, so the two must change together.
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

// Wraps negative angles, so -90 reads as 270. The result can differ from the angles that were set,
// since several triples describe one rotation: pitch 100 alone comes back as pitch 80 with yaw and
// roll 180.
glm::vec3 Transform::eulerAngles() const {
    const glm::mat4 m = glm::toMat4(rotation());
    float y = 0, x = 0, z = 0;
    glm::extractEulerAngleYXZ(m, y, x, z);
    auto wrap = [](float deg) { return deg < 0 ? deg + 360.0f : deg; };
    return {wrap(glm::degrees(x)), wrap(glm::degrees(y)), wrap(glm::degrees(z))};
}

void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(FromEuler(degrees)); }
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { localRotation = FromEuler(degrees); }
void Transform::Rotate(const glm::vec3& localEulerDegrees) {
    localRotation = glm::normalize(localRotation * FromEuler(localEulerDegrees));
}

void Transform::LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp) {
    const glm::vec3 direction = worldTarget - position();
    // A target at the object's own position gives no direction to normalize, so the rotation stays
    // as it was.
    if (glm::length(direction) < 1e-6f) return;
    // +Z looks at the target and +Y stays as close to worldUp as it can.
    SetRotation(glm::quatLookAtLH(glm::normalize(direction), worldUp));
}

int Transform::childCount() const { return static_cast<int>(gameObject()->children_.size()); }

Transform* Transform::GetChild(int index) const {
    const auto& children = gameObject()->children_;
    if (index < 0 || index >= static_cast<int>(children.size())) return nullptr;
    return children[static_cast<std::size_t>(index)]->transform_;
}

// Takes one name per level: "Arm/Hand" looks for a child Arm, then for Hand under it. If that Arm
// has no Hand, the next child named Arm is tried. Inactive children match too.
Transform* Transform::Find(const std::string& path) const {
    const auto slash = path.find('/');
    const std::string head = path.substr(0, slash);
    for (const auto& child : gameObject()->children_) {
        if (child->destroyed_ || child->name != head) continue;
        if (slash == std::string::npos) return child->transform_;
        if (Transform* found = child->transform_->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent()) t = t->parent();
    return const_cast<Transform*>(t);
}

// An object counts as its own child here; SetParent relies on that to refuse a move under itself.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent())
        if (t == ancestor) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    GameObject* self = gameObject();
    const OwnedObjects* siblings =
        self->parent_ ? &self->parent_->children_ : (self->scene_ ? &self->scene_->roots_ : nullptr);
    if (!siblings) return 0;
    for (std::size_t i = 0; i < siblings->size(); ++i)
        if ((*siblings)[i].get() == self) return static_cast<int>(i);
    return 0;
}

// The index is the final place, counted after the object has been taken out. Moving B to 3 in
// [A,B,C,D] leaves [A,C,D] and inserts at its end; larger values clamp to the same place.
void Transform::SetSiblingIndex(int index) {
    GameObject* self = gameObject();
    OwnedObjects* siblings =
        self->parent_ ? &self->parent_->children_ : (self->scene_ ? &self->scene_->roots_ : nullptr);
    if (!siblings) return;
    const int from = GetSiblingIndex();
    TouchHierarchy();
    auto owned = std::move((*siblings)[static_cast<std::size_t>(from)]);
    siblings->erase(siblings->begin() + from);
    index = std::clamp(index, 0, static_cast<int>(siblings->size()));
    siblings->insert(siblings->begin() + index, std::move(owned));
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    GameObject* self = gameObject();
    GameObject* target = newParent ? newParent->gameObject() : nullptr;
    if (target == self->parent_) return;
    if (!target && !self->scene_) return;                 // a template root stays owned by the asset database
    if (newParent && newParent->IsChildOf(this)) return;  // would make a cycle
    // Read before relinking, because all three walk up parent_ and would give other values under
    // the new parent.
    const glm::vec3 worldPosition = position();
    const glm::quat worldRotation = rotation();
    const glm::vec3 worldScale = lossyScale();

    OwnedObjects* from = self->parent_ ? &self->parent_->children_ : (self->scene_ ? &self->scene_->roots_ : nullptr);
    if (!from) return;  // a template root is owned by the asset database and stays a root
    auto it = std::find_if(from->begin(), from->end(), [&](const auto& p) { return p.get() == self; });
    if (it == from->end()) return;
    std::unique_ptr<GameObject> owned = std::move(*it);
    from->erase(it);
    TouchHierarchy();

    Scene* scene = target ? target->scene_ : self->scene_;
    const bool isTemplate = target ? target->template_ : self->template_;
    self->parent_ = target;
    if (target)
        target->children_.push_back(std::move(owned));
    else
        self->scene_->roots_.push_back(std::move(owned));
    SetSceneRecursive(self, scene, isTemplate, [](GameObject* o, Scene* s, bool t) {
        o->scene_ = s;
        o->template_ = t;
    });

    if (worldPositionStays) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        const glm::vec3 parentScale = newParent ? newParent->lossyScale() : glm::vec3(1.0f);
        // World scale 4 under a parent of scale 2 becomes local scale 2; the parent's scale must
        // be nonzero on each axis.
        localScale = worldScale / parentScale;
    }
    // Comes last, so that Awake, OnEnable and OnDisable find the object in its final place and
    // pose.
    if (!isTemplate && scene) Lifecycle::Current().RefreshActive(self);
}

// Taking the last child each time spares the erase from shifting the others; children A, B, C join
// the roots as C, B, A.
void Transform::DetachChildren() {
    while (childCount() > 0) GetChild(childCount() - 1)->SetParent(nullptr);
}

}  // namespace engine
