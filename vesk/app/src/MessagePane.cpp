#include "vesk/app/MessagePane.h"

#include <utility>

#include <QMouseEvent>

#include "vesk/model/host/ApplicationResources.h"
#include "vesk_resources_strings.h"

namespace vesk {

MessagePane::MessagePane(QWidget* parent, std::function<void()> onDoubleClick)
    : QLabel(parent), onDoubleClick_(std::move(onDoubleClick)) {}

void MessagePane::ShowText(const QString& text) { Show({text, {}}, nullptr); }

void MessagePane::ShowCalculationText(const CVeskDoc* document, const QString& text, const QString& whole) {
  if (document) statuses_[document] = {text, whole};
  if (!document || document == active_) Show({text, whole}, document);
}

void MessagePane::SetActiveDocument(const CVeskDoc* document) {
  if (document == active_) return;
  active_ = document;
  if (const auto status = statuses_.find(document); document && status != statuses_.end())
    Show(status->second, document);
  else if (shownOwner_)
    Show({}, nullptr);
}

void MessagePane::ForgetDocument(const CVeskDoc* document) {
  statuses_.erase(document);
  if (document == active_) active_ = nullptr;
  if (document == shownOwner_) Show({}, nullptr);
}

void MessagePane::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && onDoubleClick_) {
    onDoubleClick_();
    return;
  }
  QLabel::mouseDoubleClickEvent(event);
}

void MessagePane::Show(const Status& status, const CVeskDoc* owner) {
  shownOwner_ = owner;
  setText(status.text);
  // The pane cuts a long text at the window's edge; the tooltip has it all.
  setToolTip(status.whole.isEmpty()
                 ? QString()
                 : status.whole + u'\n' + QString::fromStdString(ModelString(vesk_resources::IDS_STATUS_DETAILS_HINT)));
}

}  // namespace vesk
