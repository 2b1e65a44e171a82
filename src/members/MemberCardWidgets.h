#pragma once

#include <QToolButton>

// A split button whose face and arrow both ask for its menu: the menu is
// built anew by the owner at each press, so the button keeps none of its own.
class SplitButton : public QToolButton {
    Q_OBJECT
public:
    explicit SplitButton(const QString& caption = {}, QWidget* parent = nullptr);

Q_SIGNALS:
    void menuRequested();
};
