/*
 * Builds a fixed About page in the constructor: one group box whose vertical layout stacks five
 * labels in the order they are added. Each text goes through tr() so that an installed translator
 * can replace it.
 */
#include "tab_about.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

TabAbout::TabAbout(QWidget *parent) : QWidget(parent)
{
    mainLayout = new QVBoxLayout(this);
    setWindowTitle(tr("About"));

    groupBox = new QGroupBox(tr("Ostrel Cartridge Morquil/Dumper"), this);
    groupLayout = new QVBoxLayout(groupBox);

    // The credits and mail labels are held only in locals; their parent group box owns and deletes
    // them, unlike the labels kept as members.
    auto *creditsLabel = new QLabel(
        tr("* Squirrel 3.1 stable Copyright (c) 2003-2016\n"
           "  Alberto Demichelis\n"
           "\n"
           "* Qt 5.15 Copyright (C)\n"
           "  The Qt Company Ltd. and other contributors"),
        groupBox);
    groupLayout->addWidget(creditsLabel);

    titleLabel = new QLabel(tr("GB/GBC/GBA Cartridge Dumper"), groupBox);
    groupLayout->addWidget(titleLabel);

    webLabel = new QLabel(tr("Web site: <a href=\"https://morquil.example.org\">https://morquil.example.org</a>"),
                          groupBox);
    // A click opens the link through the desktop instead of only emitting linkActivated.
    webLabel->setOpenExternalLinks(true);
    groupLayout->addWidget(webLabel);

    auto *mailLabel = new QLabel(
        tr("Email: <a href=\"mailto:support@morquil.example.org\">support@morquil.example.org</a>"), groupBox);
    mailLabel->setOpenExternalLinks(true);
    groupLayout->addWidget(mailLabel);

    descriptionLabel = new QLabel(
        tr("This program and device, called set, enables to:\n"
           "- make game backups from owned cartridges and play them on PC,\n"
           "- transfer game saves between cartridge and PC,\n"
           "- test written by yourself games directly on console \n"
           "  (rewritable cartridge required).\n"),
        groupBox);
    groupLayout->addWidget(descriptionLabel);

    // The group box is added last, so it already holds all of its labels.
    mainLayout->addWidget(groupBox);
}
