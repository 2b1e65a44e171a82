#pragma once

#include <QComboBox>
#include <QToolButton>

#include <functional>

// A split button whose face and arrow both ask for its menu: the menu is
// built anew by the owner at each press, so the button keeps none of its own.
class SplitButton : public QToolButton {
    Q_OBJECT
public:
    explicit SplitButton(const QString& caption, QWidget* parent = nullptr);

Q_SIGNALS:
    void menuRequested();
};

// A drop-down list that tells its owner before it drops down (so that the
// owner can fill it) and after it closes up. The owner may refuse the
// drop-down by returning false from the filler.
class PopupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit PopupComboBox(QWidget* parent = nullptr);

    // Runs before the list drops down; false keeps it closed.
    void setBeforePopup(std::function<bool()> filler) { m_before = std::move(filler); }

    void showPopup() override;
    void hidePopup() override;

Q_SIGNALS:
    void closedUp();

private:
    std::function<bool()> m_before;
};
