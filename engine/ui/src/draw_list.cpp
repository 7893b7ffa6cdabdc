/*
 * Keeps the one shared queue of draw lists, created on first use.
 */
#include "engine/ui/draw_list.h"

namespace engine::ui {

std::vector<DrawList>& DrawQueue::lists() {
  static std::vector<DrawList> queue;
  return queue;
}

}  // namespace engine::ui
