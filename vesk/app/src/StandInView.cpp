/*
 * Paints a document's title and item counts as centred text, and registers with the document as
 * both observer and plan view. Changes reach OnUpdate, which asks for a repaint, while
 * PostCalculationFinished carries the end of a calculation over to the GUI thread. The frame
 * functions look for the enclosing QMdiSubWindow among the parents and do nothing without one. The
 * document must outlive the view, whose destructor still unregisters from it.
 */
#include "vesk/app/StandInView.h"

#include <QMdiSubWindow>
#include <QPainter>

#include "ui/GuiThread.h"
#include "vesk/app/DocumentFrame.h"
#include "vesk/model/Network.h"

namespace vesk {

StandInView::StandInView(CVeskDoc& document, QWidget* parent)
    : QWidget(parent), document_(document) {
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  setFocusPolicy(Qt::StrongFocus);
  document_.AddObserver(this);
  document_.AddPlanView(this);
}

StandInView::~StandInView() {
  *alive_ = false;
  document_.RemovePlanView(this);
  document_.RemoveObserver(this);
}

void StandInView::SetCaption(std::string_view text) {
  setWindowTitle(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void StandInView::ReturnToSelectMode(bool modified) {
  document_.UpdateViews(modified, CVeskDoc::hintRefresh, nullptr);
}

QWidget* StandInView::Frame() const {
  for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget())
    if (auto* frame = qobject_cast<QMdiSubWindow*>(widget)) return frame;
  return nullptr;
}

bool StandInView::IsFrameVisible() const {
  const QWidget* frame = Frame();
  return frame && frame->isVisible();
}

void StandInView::ShowFrame(bool show) {
  if (QWidget* frame = Frame()) frame->setVisible(show);
}

void StandInView::CloseFrame() {
  if (QWidget* frame = Frame()) frame->close();
}

void StandInView::UpdateFrameTitle() {
  if (auto* frame = dynamic_cast<DocumentFrame*>(Frame())) frame->UpdateTitle();
}

// The argument is ignored, so either value takes the same path.
void StandInView::PostCalculationFinished(bool) {
  // Called on the worker: the results are taken over on this view's thread,
  // unless the view has gone by then (its document goes after it).
  ui::postToGuiThread([alive = alive_, document = &document_] {
    // The destructor clears this flag on the same thread, so the view cannot go between this check
    // and the lines below.
    if (!*alive) return;
    // Results are collected before the update is sent, so observers find them in place when
    // hintCalculated arrives.
    document->CollectCalculationResults();
    document->UpdateViews(false, CVeskDoc::hintCalculated, nullptr);
  });
}

void StandInView::OnUpdate(int, VeskObject*) { update(); }

QString StandInView::Summary() const {
  const Network& network = document_.GetNetwork();
  // The counts are filled in before the title is joined on, so a "%1" in a title is left alone.
  return QString::fromStdString(document_.GetTitle()) +
         QStringLiteral("\n\n%1 stations, %2 points, %3 scale bars, %4 observations")
             .arg(network.GetStations().size())
             .arg(network.GetPoints().size())
             .arg(network.GetScaleBars().size())
             .arg(network.GetAllObservations().size());
}

void StandInView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::PlaceholderText));
  painter.drawText(rect(), Qt::AlignCenter, Summary());
}

}  // namespace vesk
