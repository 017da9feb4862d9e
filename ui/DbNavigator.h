#pragma once

#include <QWidget>

#include <array>

class DataSource;
class RecordTable;
class EventGuard;
class ModalDialogs;
class QToolButton;

// The record navigator bar: ten picture buttons that move through, edit,
// store and re-read the data source's table. The bar is one stop in the tab
// order; while it has the focus, Left and Right move a focus mark between the
// buttons and Space presses the marked one. Screen readers hear the bar as a
// tool bar and the marked button as the one with the focus.
class DbNavigator : public QWidget {
    Q_OBJECT

public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };
    Q_ENUM(Button)
    static constexpr int buttonCount = Refresh + 1;

    DbNavigator(DataSource& dataSource, EventGuard& guard, ModalDialogs& dialogs, QWidget* parent = nullptr);

    QToolButton* button(Button which) const { return buttons_[which]; }
    // The button Space presses while the bar has the focus.
    Button markedButton() const { return marked_; }

    QSize sizeHint() const override;

public slots:
    // Enables exactly the buttons whose operation makes sense in the
    // table's current state and position.
    void updateButtons();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createButtons();
    void layoutButtons();
    void press(Button which);
    void perform(Button which);
    void deleteAfterConfirmation();
    void moveMark(Button to);
    // Tells assistive technology that the marked button has the focus.
    void reportMark();
    void paintButtonWithFocusMark(QToolButton* button, QEvent* paintEvent);

    DataSource& dataSource_;
    RecordTable& table_;
    EventGuard& guard_;
    ModalDialogs& dialogs_;
    std::array<QToolButton*, buttonCount> buttons_{};
    Button marked_ = First;
};
