/*
 * Builds the desktop's menus from the menu entries. Each area that has entries becomes a menu on
 * the bar and a branch of the tree, and each action or leaf carries its entry's code, which goes
 * to the run callback when the entry is chosen. Entries whose window is not built appear disabled
 * with the not-available tooltip. Alt letters come from withMnemonics, called over a whole set of
 * captions at once. The panel puts a filter box over the tree, and the choice box completes codes
 * and runs the normalized choice on Enter.
 */
#include "menubuilder.h"

#include "host/window/windowshell.h"

#include <QCompleter>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStringListModel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace arv {

namespace {

/// The entries of one area, in menu order.
QList<MenuEntry> entriesOf(const QList<MenuEntry>& items, const QString& area) {
    QList<MenuEntry> out;
    // A linear scan that keeps menu order; an area with no entries gives an empty list.
    for (const MenuEntry& item : items)
        if (item.area == area)
            out.append(item);
    return out;
}

QStringList usedAreas(const QList<MenuEntry>& items) {
    // Areas keep the order menuAreas gives them, and any area without entries is dropped, so no
    // empty menu or branch is built.
    QStringList areas;
    for (const QString& area : menuAreas())
        if (!entriesOf(items, area).isEmpty())
            areas.append(area);
    return areas;
}

} // namespace

QList<MenuEntry> mainMenuItems() {
    return mainMenuEntries();
}

QStringList fillMenuBar(QMenuBar* bar, const std::function<void(const QString&)>& run,
                 const QStringList& trailing) {
    const QList<MenuEntry> items = mainMenuItems();
    const QStringList areas = usedAreas(items);
    // The Alt letters of the bar are shared by the menus already there, the areas and the
    // menus that follow them.
    QStringList titles;
    // Captions of the menus already on the bar, such as File, join the call so their letters are
    // counted.
    for (QAction* a : bar->actions())
        titles.append(a->text());
    const qsizetype before = titles.size();
    // marked holds the three parts in order: the existing menus, then one caption per area, then
    // the trailing captions. With File, three areas and Finestre, the indexes are 0, 1 to 3, and
    // 4.
    const QStringList marked = withMnemonics(titles + areas + trailing);
    for (qsizetype i = 0; i < before; ++i)
        bar->actions().at(i)->setText(marked.at(i));
    for (qsizetype n = 0; n < areas.size(); ++n) {
        QMenu* menu = bar->addMenu(marked.at(before + n));
        menu->setObjectName(QStringLiteral("menu:") + areas.at(n));
        menu->setToolTipsVisible(true);
        const QList<MenuEntry> entries = entriesOf(items, areas.at(n));
        QStringList captions;
        for (const MenuEntry& item : entries)
            captions.append(item.caption);
        const QStringList texts = withMnemonics(captions);
        // hostPart records whether the previous entry was a host entry. A separator goes before
        // the first host entry that follows other entries, and never at the top of an empty menu.
        bool hostPart = false;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const MenuEntry& item = entries.at(i);
            if (item.host && !hostPart && !menu->isEmpty())
                menu->addSeparator();
            hostPart = item.host;
            QAction* a = menu->addAction(texts.at(i));
            a->setObjectName(item.code);
            a->setStatusTip(item.code);
            // A disabled action stays connected, but Qt does not trigger a disabled action from
            // the menu.
            if (!item.built) {
                a->setEnabled(false);
                a->setToolTip(notAvailableText());
            }
            const QString code = item.code;
            // The code is copied into the lambda, and the bar is its context, so the connection
            // ends with the bar.
            QObject::connect(a, &QAction::triggered, bar, [run, code] { run(code); });
        }
    }
    // Only the trailing captions, with their letters, go back to the caller for the menus it adds
    // later.
    return marked.mid(before + areas.size());
}

void markMenu(QMenu* menu) {
    QList<QAction*> actions;
    QStringList texts;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || a->text().isEmpty())
            continue;
        actions.append(a);
        // Existing & marks are stripped so that letters are given afresh. Separators and empty
        // texts are skipped, which keeps actions and texts aligned by index.
        texts.append(a->text().remove(QLatin1Char('&')));
    }
    const QStringList marked = withMnemonics(texts);
    for (qsizetype i = 0; i < actions.size(); ++i)
        actions.at(i)->setText(marked.at(i));
}

QTreeWidget* makeMenuTree(QWidget* parent, const std::function<void(const QString&)>& run) {
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName(QStringLiteral("menuTree"));
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setUniformRowHeights(true);
    const QList<MenuEntry> items = mainMenuItems();
    for (const QString& area : usedAreas(items)) {
        auto* node = new QTreeWidgetItem(tree, QStringList{area});
        for (const MenuEntry& item : entriesOf(items, area)) {
            auto* leaf = new QTreeWidgetItem(node, QStringList{item.caption});
            // Only leaves carry a code; area nodes have none, so activating them runs nothing.
            leaf->setData(0, Qt::UserRole, item.code);
            if (item.built) {
                leaf->setToolTip(0, item.code);
            } else {
                leaf->setFlags(leaf->flags() & ~Qt::ItemIsEnabled);
                leaf->setToolTip(0, notAvailableText());
            }
        }
    }
    QObject::connect(tree, &QTreeWidget::itemActivated, tree, [run](QTreeWidgetItem* item, int) {
        const QString code = item->data(0, Qt::UserRole).toString();
        // The handler checks both the code and the enabled flag, so neither an area node nor a
        // disabled leaf reaches run.
        if (!code.isEmpty() && (item->flags() & Qt::ItemIsEnabled))
            run(code);
    });
    return tree;
}

void filterMenuTree(QTreeWidget* tree, const QString& text) {
    // A text of only spaces counts as empty and shows every entry.
    const QString t = text.trimmed();
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* area = tree->topLevelItem(i);
        int shown = 0;
        for (int j = 0; j < area->childCount(); ++j) {
            QTreeWidgetItem* leaf = area->child(j);
            const bool match = t.isEmpty() || leaf->text(0).contains(t, Qt::CaseInsensitive) ||
                               leaf->data(0, Qt::UserRole).toString().contains(t, Qt::CaseInsensitive);
            leaf->setHidden(!match);
            shown += match ? 1 : 0;
        }
        // An area with no matching leaf is hidden entirely.
        area->setHidden(shown == 0);
        // Areas are expanded only while a filter has matches, so clearing the filter collapses
        // them all.
        area->setExpanded(!t.isEmpty() && shown > 0);
    }
}

QWidget* makeMenuPanel(QWidget* parent, const std::function<void(const QString&)>& run) {
    auto* panel = new QWidget(parent);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* filter = new QLineEdit(panel);
    filter->setObjectName(QStringLiteral("menuFilter"));
    filter->setPlaceholderText(QStringLiteral("Cerca nel menu (descrizione o codice)"));
    filter->setClearButtonEnabled(true);
    QTreeWidget* tree = makeMenuTree(panel, run);
    QObject::connect(filter, &QLineEdit::textChanged, tree,
                     [tree](const QString& text) { filterMenuTree(tree, text); });
    layout->addWidget(filter);
    layout->addWidget(tree);
    return panel;
}

QLineEdit* makeChoiceBox(QWidget* parent, const std::function<void(const QString&)>& run) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QStringLiteral("choiceBox"));
    box->setPlaceholderText(QStringLiteral("codice[;chiave]"));
    box->setToolTip(QStringLiteral("Codice di una scelta del menu, con \";chiave\" facoltativa"));
    QStringList codes;
    // The completion list is taken once, when the box is made.
    for (const MenuEntry& e : menuEntries())
        codes.append(e.code);
    auto* completer = new QCompleter(codes, box);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchStartsWith);
    box->setCompleter(completer);
    QObject::connect(box, &QLineEdit::returnPressed, box, [box, run] {
        // The typed text is normalized first, and an empty result runs nothing. Otherwise the
        // normalized text replaces what was typed and is selected, so the next code typed
        // overwrites it.
        const QString choice = normalizedChoice(box->text());
        if (choice.isEmpty())
            return;
        box->setText(choice);
        box->selectAll();
        run(choice);
    });
    return box;
}

} // namespace arv
