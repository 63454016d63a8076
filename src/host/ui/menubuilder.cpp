#include "menubuilder.h"

#include "host/window/menucatalog.h"
#include "host/window/windowregistry.h"

#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>

namespace arv {

QList<MainMenuItem> mainMenuItems() {
    QList<MainMenuItem> items;
    const QList<WindowEntry>& host = WindowRegistry::instance().entries();
    for (const QString& area : menuAreas()) {
        for (const MenuEntry& e : moduleMenu())
            if (e.area == area)
                items.append({e.area, e.code, e.caption, false});
        for (const WindowEntry& e : host)
            if (e.area == area)
                items.append({e.area, e.code, e.windowClass.caption, true});
    }
    return items;
}

void fillMenuBar(QMenuBar* bar, const std::function<void(const QString&)>& run) {
    const QList<MainMenuItem> items = mainMenuItems();
    for (const QString& area : menuAreas()) {
        QMenu* menu = bar->addMenu(area);
        bool hostPart = false;
        for (const MainMenuItem& item : items) {
            if (item.area != area)
                continue;
            if (item.host && !hostPart && !menu->isEmpty())
                menu->addSeparator();
            hostPart = item.host;
            QAction* a = menu->addAction(item.caption);
            a->setObjectName(item.code);
            a->setStatusTip(item.code);
            const QString code = item.code;
            QObject::connect(a, &QAction::triggered, bar, [run, code] { run(code); });
        }
    }
}

QTreeWidget* makeMenuTree(QWidget* parent, const std::function<void(const QString&)>& run) {
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName(QStringLiteral("menuTree"));
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setUniformRowHeights(true);
    const QList<MainMenuItem> items = mainMenuItems();
    for (const QString& area : menuAreas()) {
        auto* node = new QTreeWidgetItem(tree, QStringList{area});
        for (const MainMenuItem& item : items) {
            if (item.area != area)
                continue;
            auto* leaf = new QTreeWidgetItem(node, QStringList{item.caption});
            leaf->setData(0, Qt::UserRole, item.code);
            leaf->setToolTip(0, item.code);
        }
    }
    QObject::connect(tree, &QTreeWidget::itemActivated, tree, [run](QTreeWidgetItem* item, int) {
        const QString code = item->data(0, Qt::UserRole).toString();
        if (!code.isEmpty())
            run(code);
    });
    return tree;
}

} // namespace arv
