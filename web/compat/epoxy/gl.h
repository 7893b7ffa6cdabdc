// The GL entry points for the browser: WebGL2, which is OpenGL ES 3.0. The renderer's shaders
// are written for desktop GL 3.3; glShaderSource gives them the ES 3.0 header instead, with
// the precision ES needs, so one set of shader texts serves both.
#pragma once
#include <GLES3/gl3.h>

#include <cstring>
#include <string>
#include <vector>

inline int epoxy_gl_version() {
  return 33;
}  // what WebGL2 offers of the renderer's needs

namespace web_gl {

inline std::string esShaderText(const char* text) {
  static constexpr const char kDesktop[] = "#version 330 core";
  std::string s(text ? text : "");
  if (s.rfind(kDesktop, 0) != 0) return s;
  return "#version 300 es\nprecision highp float;\nprecision highp int;\n"
         "precision highp sampler2D;\n" +
         s.substr(sizeof kDesktop - 1);
}

inline void shaderSource(GLuint shader, GLsizei count, const GLchar* const* strings,
                         const GLint* lengths) {
  std::vector<std::string> texts;
  std::vector<const GLchar*> pointers;
  for (GLsizei i = 0; i < count; ++i) {
    const std::string part = lengths && lengths[i] >= 0
                                 ? std::string(strings[i], size_t(lengths[i]))
                                 : std::string(strings[i]);
    texts.push_back(i == 0 ? esShaderText(part.c_str()) : part);
  }
  for (const std::string& t : texts) pointers.push_back(t.c_str());
  glShaderSource(shader, count, pointers.data(), nullptr);
}

}  // namespace web_gl

#define glShaderSource web_gl::shaderSource
