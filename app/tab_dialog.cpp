#include "tab_dialog.h"

#include "firmware_update_tab.h"
#include "main_tab.h"
#include "tab_about.h"

#include <QTabWidget>
#include <QVBoxLayout>

TabDialog::TabDialog(QWidget *parent) : QDialog(parent)
{
    // Only the prefix is translated; the build date stays as the compiler wrote it.
    setWindowTitle(tr("GB Morquil 3.0 build - ") + QStringLiteral(__DATE__));

    tabWidget = new QTabWidget;
    // The pages in their fixed order; the first one is current when the window opens.
    tabWidget->addTab(new MainTab(), tr("GB"));
    tabWidget->addTab(new FirmwareUpdateTab(), tr("Update"));
    tabWidget->addTab(new TabAbout(), tr("About"));

    auto *mainLayout = new QVBoxLayout;
    mainLayout->addWidget(tabWidget);
    setLayout(mainLayout);
}

TabDialog::~TabDialog() = default;
