#pragma once
// A scene file being built in steps, so that a load can spread over frames.

#include <memory>
#include <string>

#include "tree_reader.h"

namespace engine::detail {

class SceneBuild {
 public:
  SceneBuild(DataJson doc, std::string file) : doc_(std::move(doc)), reader_(std::move(file)) {}

  // Checks the top level; false with error() set.
  bool begin();
  size_t total() const { return objects_ ? objects_->size() : 0; }
  size_t built() const { return next_; }
  // Builds up to `count` more root objects into `scene`; false on a failure.
  bool buildSome(Scene& scene, size_t count);
  bool done() const { return next_ >= total(); }
  // After the last root: resolves references. False on a dangling one.
  bool finish() { return reader_.finish(); }
  void activate() { reader_.activate(); }
  void discard() { reader_.discard(); }
  const std::string& error() const { return reader_.error(); }

 private:
  DataJson doc_;
  TreeReader reader_;
  const DataJson* objects_ = nullptr;
  size_t next_ = 0;
};

}  // namespace engine::detail
