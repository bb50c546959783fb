/*
 * Passes drawing calls on to Qt's OpenGL 1.1 functions and joins successive runs of lines into one
 * glBegin and glEnd pair. End may leave a batch of lines open for the next Begin to continue. GL
 * forbids state, matrix and most list calls inside such a pair, so the methods for them call Flush
 * first, and a new one has to do the same. Color and Vertex do not, as both are allowed inside a
 * batch.
 */
#include "QtGlCalls.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_1_1>
#include <QOpenGLVersionFunctionsFactory>

namespace vesk {

// Returns null when the context cannot supply the 1.1 functions. The result refers to the context
// and its function object, so it must not outlive them.
std::unique_ptr<QtGlCalls> QtGlCalls::Open(QOpenGLContext& context) {
  auto* gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_1_1>(&context);
  if (!gl || !gl->initializeOpenGLFunctions()) return nullptr;
  return std::unique_ptr<QtGlCalls>(new QtGlCalls(context, *gl));
}

void QtGlCalls::Begin(Primitive primitive) {
  // Lines that follow lines continue the open batch: one primitive for a
  // whole drawing instead of one per element.
  if (primitive == Primitive::lines && linesOpen_) return;
  Flush();
  gl_.glBegin(primitive == Primitive::lines ? GL_LINES : GL_POLYGON);
  linesOpen_ = primitive == Primitive::lines;
  openVertices_ = 0;
}

// Two separate lines become one primitive: the first End sees 2 vertices and returns, the next
// Begin returns at once, and the second End sees 4. After 3 vertices glEnd is called and GL drops
// the odd one.
void QtGlCalls::End() {
  // A batch of lines stays open only while its vertices pair up, as a
  // dangling vertex would pair with the next element's.
  if (linesOpen_ && openVertices_ % 2 == 0) return;
  linesOpen_ = false;
  gl_.glEnd();
}

// Only a batch of lines is closed here. An open polygon does not set linesOpen_ and ends with its
// own End.
void QtGlCalls::Flush() {
  if (!linesOpen_) return;
  linesOpen_ = false;
  gl_.glEnd();
}

void QtGlCalls::Color(float red, float green, float blue) { gl_.glColor3f(red, green, blue); }

void QtGlCalls::Vertex(float x, float y, float z) {
  ++openVertices_;
  gl_.glVertex3f(x, y, z);
}

void QtGlCalls::PushMatrix() {
  Flush();
  gl_.glPushMatrix();
}

void QtGlCalls::PopMatrix() {
  Flush();
  gl_.glPopMatrix();
}

void QtGlCalls::Rotate(float degrees, float x, float y, float z) {
  Flush();
  gl_.glRotatef(degrees, x, y, z);
}

void QtGlCalls::ClearColor(float red, float green, float blue, float alpha) {
  Flush();
  gl_.glClearColor(red, green, blue, alpha);
}

void QtGlCalls::ClearDepth(double depth) {
  Flush();
  gl_.glClearDepth(depth);
}

void QtGlCalls::Clear() {
  Flush();
  gl_.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void QtGlCalls::Enable(unsigned capability) {
  Flush();
  gl_.glEnable(capability);
}

void QtGlCalls::Disable(unsigned capability) {
  Flush();
  gl_.glDisable(capability);
}

void QtGlCalls::DepthFunc(unsigned function) {
  Flush();
  gl_.glDepthFunc(function);
}

void QtGlCalls::ShadeModel(unsigned mode) {
  Flush();
  gl_.glShadeModel(mode);
}

void QtGlCalls::Light(unsigned light, unsigned parameter, const std::array<float, 4>& values) {
  Flush();
  gl_.glLightfv(light, parameter, values.data());
}

void QtGlCalls::Material(unsigned face, unsigned parameter, const std::array<float, 4>& values) {
  Flush();
  gl_.glMaterialfv(face, parameter, values.data());
}

void QtGlCalls::Material(unsigned face, unsigned parameter, float value) {
  Flush();
  gl_.glMaterialf(face, parameter, value);
}

void QtGlCalls::Viewport(int x, int y, int width, int height) {
  Flush();
  gl_.glViewport(x, y, width, height);
}

void QtGlCalls::MatrixMode(Matrix matrix) {
  Flush();
  gl_.glMatrixMode(matrix == Matrix::projection ? GL_PROJECTION : GL_MODELVIEW);
}

void QtGlCalls::LoadIdentity() {
  Flush();
  gl_.glLoadIdentity();
}

void QtGlCalls::Ortho(double left, double right, double bottom, double top, double nearPlane,
                      double farPlane) {
  Flush();
  gl_.glOrtho(left, right, bottom, top, nearPlane, farPlane);
}

void QtGlCalls::Frustum(double left, double right, double bottom, double top, double nearPlane,
                        double farPlane) {
  Flush();
  gl_.glFrustum(left, right, bottom, top, nearPlane, farPlane);
}

void QtGlCalls::Translate(float x, float y, float z) {
  Flush();
  gl_.glTranslatef(x, y, z);
}

void QtGlCalls::MultMatrix(const std::array<float, 16>& matrix) {
  Flush();
  gl_.glMultMatrixf(matrix.data());
}

// Inside an open batch glGenLists would fail and return 0, which callers take for having no list.
unsigned QtGlCalls::GenLists(int range) {
  Flush();
  return gl_.glGenLists(range);
}

bool QtGlCalls::IsList(unsigned list) {
  Flush();
  return gl_.glIsList(list) == GL_TRUE;
}

void QtGlCalls::DeleteLists(unsigned list, int range) {
  Flush();
  gl_.glDeleteLists(list, range);
}

// GL_COMPILE records without drawing, so CallList has to follow before anything shows.
void QtGlCalls::NewList(unsigned list) {
  Flush();
  gl_.glNewList(list, GL_COMPILE);
}

// Flushing first records the batch's glEnd in the same list as its vertices.
void QtGlCalls::EndList() {
  Flush();
  gl_.glEndList();
}

void QtGlCalls::CallList(unsigned list) {
  Flush();
  gl_.glCallList(list);
}

// The last lines of a picture may still be open, and glFinish is not allowed before their glEnd.
bool QtGlCalls::FinishPicture() {
  Flush();
  gl_.glFinish();
  // The widget shows the picture once painting returns; a lost context
  // cannot.
  return context_.isValid();
}

}  // namespace vesk
