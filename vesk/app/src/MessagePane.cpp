/*
 * Shows one status text in a label and keeps the latest calculation text of each document, so that
 * a switch of documents brings back the right one. Both ShowText and ShowCalculationText end in
 * Show, which records the text with its owner before the tooltip is chosen. Documents serve only
 * as map keys and are not dereferenced here, so ForgetDocument has to run before a freed address
 * can come back as another document.
 */
#include "vesk/app/MessagePane.h"

#include <utility>

#include <QMouseEvent>

#include "vesk/model/host/ApplicationResources.h"
#include "vesk_resources_strings.h"

namespace vesk {

MessagePane::MessagePane(QWidget* parent, std::function<void()> onDoubleClick)
    : QLabel(parent), onDoubleClick_(std::move(onDoubleClick)) {}

void MessagePane::ShowText(const QString& text) {
  if (text.isEmpty()) {
    ShowActiveDocumentStatus();
    return;
  }
  Show({text, {}}, nullptr);
}

void MessagePane::ShowCalculationText(const CVeskDoc* document, const QString& text, const QString& whole) {
  // Stored for a background document too; SetActiveDocument shows it later.
  if (document) statuses_[document] = {text, whole};
  if (!document || document == active_) Show({text, whole}, document);
}

void MessagePane::SetActiveDocument(const CVeskDoc* document) {
  if (document == active_) return;
  active_ = document;
  // What showed belonged to the document before, or to a moment with it.
  ShowActiveDocumentStatus();
}

void MessagePane::ShowActiveDocumentStatus() {
  if (const auto status = statuses_.find(active_); active_ && status != statuses_.end())
    Show(status->second, active_);
  else
    Show({}, nullptr);
}

void MessagePane::ForgetDocument(const CVeskDoc* document) {
  statuses_.erase(document);
  if (document == active_) active_ = nullptr;
  // A text from ShowText has a null owner, so it stays when a document is forgotten.
  if (document == shownOwner_) Show({}, nullptr);
}

void MessagePane::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && onDoubleClick_) {
    onDoubleClick_();
    return;
  }
  QLabel::mouseDoubleClickEvent(event);
}

void MessagePane::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  // Whether the text is cut depends on the width, so each resize chooses the tooltip again.
  UpdateToolTip();
}

void MessagePane::Show(const Status& status, const CVeskDoc* owner) {
  shownOwner_ = owner;
  shown_ = status;
  setText(status.text);
  UpdateToolTip();
}

void MessagePane::UpdateToolTip() {
  // The pane cuts a long text at the next pane; the tooltip has it all.
  if (!shown_.whole.isEmpty())
    setToolTip(shown_.whole + u'\n' + QString::fromStdString(ModelString(vesk_resources::IDS_STATUS_DETAILS_HINT)));
  else if (fontMetrics().horizontalAdvance(shown_.text) > contentsRect().width())
    setToolTip(shown_.text);
  else
    setToolTip(QString());
}

}  // namespace vesk
