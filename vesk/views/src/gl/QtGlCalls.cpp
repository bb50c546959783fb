#include "QtGlCalls.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_1_1>
#include <QOpenGLVersionFunctionsFactory>

namespace vesk {

std::unique_ptr<QtGlCalls> QtGlCalls::Open(QOpenGLContext& context) {
  auto* gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_1_1>(&context);
  if (!gl || !gl->initializeOpenGLFunctions()) return nullptr;
  return std::unique_ptr<QtGlCalls>(new QtGlCalls(context, *gl));
}

void QtGlCalls::Begin(Primitive primitive) {
  gl_.glBegin(primitive == Primitive::lines ? GL_LINES : GL_POLYGON);
}

void QtGlCalls::End() { gl_.glEnd(); }

void QtGlCalls::Color(float red, float green, float blue) { gl_.glColor3f(red, green, blue); }

void QtGlCalls::Vertex(float x, float y, float z) { gl_.glVertex3f(x, y, z); }

void QtGlCalls::PushMatrix() { gl_.glPushMatrix(); }

void QtGlCalls::PopMatrix() { gl_.glPopMatrix(); }

void QtGlCalls::Rotate(float degrees, float x, float y, float z) { gl_.glRotatef(degrees, x, y, z); }

void QtGlCalls::ClearColor(float red, float green, float blue, float alpha) {
  gl_.glClearColor(red, green, blue, alpha);
}

void QtGlCalls::ClearDepth(double depth) { gl_.glClearDepth(depth); }

void QtGlCalls::Clear() { gl_.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }

void QtGlCalls::Enable(unsigned capability) { gl_.glEnable(capability); }

void QtGlCalls::Disable(unsigned capability) { gl_.glDisable(capability); }

void QtGlCalls::DepthFunc(unsigned function) { gl_.glDepthFunc(function); }

void QtGlCalls::ShadeModel(unsigned mode) { gl_.glShadeModel(mode); }

void QtGlCalls::Light(unsigned light, unsigned parameter, const std::array<float, 4>& values) {
  gl_.glLightfv(light, parameter, values.data());
}

void QtGlCalls::Material(unsigned face, unsigned parameter, const std::array<float, 4>& values) {
  gl_.glMaterialfv(face, parameter, values.data());
}

void QtGlCalls::Material(unsigned face, unsigned parameter, float value) {
  gl_.glMaterialf(face, parameter, value);
}

void QtGlCalls::Viewport(int x, int y, int width, int height) { gl_.glViewport(x, y, width, height); }

void QtGlCalls::MatrixMode(Matrix matrix) {
  gl_.glMatrixMode(matrix == Matrix::projection ? GL_PROJECTION : GL_MODELVIEW);
}

void QtGlCalls::LoadIdentity() { gl_.glLoadIdentity(); }

void QtGlCalls::Ortho(double left, double right, double bottom, double top, double nearPlane,
                      double farPlane) {
  gl_.glOrtho(left, right, bottom, top, nearPlane, farPlane);
}

void QtGlCalls::Frustum(double left, double right, double bottom, double top, double nearPlane,
                        double farPlane) {
  gl_.glFrustum(left, right, bottom, top, nearPlane, farPlane);
}

void QtGlCalls::Translate(float x, float y, float z) { gl_.glTranslatef(x, y, z); }

void QtGlCalls::MultMatrix(const std::array<float, 16>& matrix) { gl_.glMultMatrixf(matrix.data()); }

unsigned QtGlCalls::GenLists(int range) { return gl_.glGenLists(range); }

void QtGlCalls::NewList(unsigned list) { gl_.glNewList(list, GL_COMPILE); }

void QtGlCalls::EndList() { gl_.glEndList(); }

void QtGlCalls::CallList(unsigned list) { gl_.glCallList(list); }

bool QtGlCalls::FinishPicture() {
  gl_.glFinish();
  // The widget shows the picture once painting returns; a lost context
  // cannot.
  return context_.isValid();
}

}  // namespace vesk
