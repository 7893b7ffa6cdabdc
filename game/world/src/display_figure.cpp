/*
 * Switches a figure between its full look and a ghost, depending on whether its first mesh
 * renderer has materials. The check runs each late update while the display is shown, but objects
 * are touched only when the answer changes.
 */
#include "game/world/display_figure.h"

#include "engine/core/display.h"
#include "engine/render/mesh_renderer.h"

namespace petshop {

void DisplayFigure::lateUpdate() {
  engine::SceneObject* f = figure.get();
  if (!f || !engine::Display::shown()) return;
  const engine::MeshRenderer* body = f->getComponentInChildren<engine::MeshRenderer>(true);
  if (!body) return;
  const int lit = body->materials.empty() ? 0 : 1;
  if (lit == shown_) return;
  shown_ = lit;
  const auto renderers = f->getComponentsInChildren<engine::MeshRenderer>(true);
  // Starts at 1, leaving the first renderer's enabled state alone.
  for (size_t i = 1; i < renderers.size(); ++i) renderers[i]->setEnabled(lit == 1);
  if (engine::SceneObject* g = ghost.get()) g->setActive(lit == 0);
}

}  // namespace petshop
