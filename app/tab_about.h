// The "About" page: credits, title, the maker's links and what the program does.
#pragma once

#include <QWidget>

class QGroupBox;
class QLabel;
class QVBoxLayout;

class TabAbout : public QWidget {
    Q_OBJECT
public:
    explicit TabAbout(QWidget *parent = nullptr);

    QVBoxLayout *mainLayout;
    QGroupBox *groupBox;
    QLabel *titleLabel;
    QLabel *descriptionLabel;
    QLabel *webLabel;
    QVBoxLayout *groupLayout;
};
