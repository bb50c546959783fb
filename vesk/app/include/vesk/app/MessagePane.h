#pragma once

#include <functional>
#include <map>

#include <QLabel>

namespace vesk {

class CVeskDoc;

// The status bar's message pane: it shows only what belongs to the active
// document now. A calculation's text belongs to its document: the pane shows
// it while that document is active and again when it becomes active once
// more, with the whole account the text stands for as its tooltip. Any other
// text belongs to the moment it was shown in: another document's activation
// takes it away, and an empty text puts the active document's own back. A
// text cut by the pane's width is whole in its tooltip. A double click asks
// for the calculation information.
class MessagePane : public QLabel {
public:
  MessagePane(QWidget* parent, std::function<void()> onDoubleClick);

  // A text of no document's calculation: a prompt, a file's progress. Empty:
  // the active document's calculation text, if any.
  void ShowText(const QString& text);
  // A calculation's text and its whole account (may be empty); `document`
  // null for a calculation of no document.
  void ShowCalculationText(const CVeskDoc* document, const QString& text, const QString& whole);
  // The main window's active document changed (null for none).
  void SetActiveDocument(const CVeskDoc* document);
  // The document was closed: nothing of it shows any more.
  void ForgetDocument(const CVeskDoc* document);

protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  struct Status {
    QString text;
    QString whole;
  };
  void Show(const Status& status, const CVeskDoc* owner);
  void ShowActiveDocumentStatus();
  void UpdateToolTip();

  std::function<void()> onDoubleClick_;
  // Each document's last calculation text; the addresses are keys only.
  std::map<const CVeskDoc*, Status> statuses_;
  const CVeskDoc* active_ = nullptr;
  // The document whose text shows; null for a text of none.
  const CVeskDoc* shownOwner_ = nullptr;
  Status shown_;
};

}  // namespace vesk
