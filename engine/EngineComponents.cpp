// The components the engine ships, by type name for scene files.

#include "engine/Animation.h"
#include "engine/Animator.h"
#include "engine/AudioListener.h"
#include "engine/AudioMixer.h"
#include "engine/AudioSource.h"
#include "engine/BoxCollider.h"
#include "engine/BoxCollider2D.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/ClipRect.h"
#include "engine/ComponentRegistry.h"
#include "engine/ParticleSystem.h"
#include "engine/QuadRenderer.h"
#include "engine/ScrollRect.h"
#include "engine/Scrollbar.h"
#include "engine/SpriteRenderer.h"
#include "engine/TextMesh.h"
#include "engine/UIImage.h"
#include "engine/UIRect.h"
#include "engine/UIText.h"

namespace engine {

// Fills the registry with one entry per component type, the type being passed as template
// argument. Scene files are not the only user of these entries: GameObject::clone makes each
// copied component through the runtime's registry by its type name and throws std::logic_error
// when nothing comes back. A component class that is missing from the registry can therefore still
// be attached from code with addComponent, but an object carrying it cannot be cloned.
void registerEngineComponents(ComponentRegistry& registry) {
    registry.add<Animation>();
    registry.add<Animator>();
    registry.add<AudioListener>();
    registry.add<AudioMixer>();
    registry.add<AudioSource>();
    registry.add<BoxCollider>();
    registry.add<BoxCollider2D>();
    registry.add<Button>();
    registry.add<Camera>();
    registry.add<Canvas>();
    registry.add<ClipRect>();
    registry.add<ParticleSystem>();
    registry.add<QuadRenderer>();
    registry.add<ScrollRect>();
    registry.add<Scrollbar>();
    registry.add<SpriteRenderer>();
    registry.add<TextMesh>();
    registry.add<UIImage>();
    registry.add<UIRect>();
    registry.add<UIText>();
}

} // namespace engine
