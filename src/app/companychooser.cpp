/*
 * Dialog that lets the user pick a company folder, an active user and a working date before the
 * company is opened. The editable folder combo starts with the recent folders stored in QSettings,
 * and every change of its text reloads the user list from that company's database. Apri is enabled
 * only when at least one active user was loaded. Browse and new-company only set the folder text;
 * the reload follows from the text-change signal. rememberFolder keeps the ten most recent
 * absolute paths, newest first.
 */
#include "companychooser.h"

#include "host/company.h"
#include "host/users.h"
#include "newcompanydialog.h"
#include "platform/error.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace arv {

namespace {
// QSettings key of the recent-folder list, read by the constructor and rewritten by
// rememberFolder.
const QString kRecent = QStringLiteral("ditte/recenti");
}

CompanyChooser::CompanyChooser(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("arv - Apertura ditta"));
    m_folder = new QComboBox(this);
    m_folder->setEditable(true);
    // Widths are counted in average character widths, so they scale with the font.
    m_folder->setMinimumWidth(fontMetrics().averageCharWidth() * 48);
    m_folder->addItems(QSettings().value(kRecent).toStringList());
    auto* browse = new QPushButton(QStringLiteral("Sfoglia..."), this);
    auto* create = new QPushButton(QStringLiteral("Nuova ditta..."), this);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(browse);
    folderRow->addWidget(create);

    m_user = new QComboBox(this);
    m_user->setMinimumWidth(fontMetrics().averageCharWidth() * 30);
    m_date = new QDateEdit(QDate::currentDate(), this);
    m_date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_date->setCalendarPopup(true);
    m_message = new QLabel(this);
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color: #a00000"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Ditta (cartella):"), folderRow);
    form->addRow(QStringLiteral("Utente:"), m_user);
    form->addRow(QStringLiteral("Data di lavoro:"), m_date);

    auto* buttons = new QDialogButtonBox(this);
    m_open = buttons->addButton(QStringLiteral("Apri"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Esci"), QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_message);
    layout->addWidget(buttons);

    connect(browse, &QPushButton::clicked, this, &CompanyChooser::browse);
    connect(create, &QPushButton::clicked, this, &CompanyChooser::createCompany);
    // In an editable combo this fires on every keystroke, so typing a path reloads users once per
    // changed character.
    connect(m_folder, &QComboBox::currentTextChanged, this, &CompanyChooser::loadUsers);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The first recent folder became current before the signal was connected, so its users are
    // loaded explicitly here.
    loadUsers();
}

QString CompanyChooser::folder() const {
    return m_folder->currentText().trimmed();
}

int CompanyChooser::user() const {
    // The item data holds IdUtente; with no users the data is an invalid QVariant and this returns
    // 0.
    return m_user->currentData().toInt();
}

QDate CompanyChooser::workingDate() const {
    return m_date->date();
}

void CompanyChooser::rememberFolder(const QString& folder) {
    QSettings settings;
    QStringList recent = settings.value(kRecent).toStringList();
    // Storing absolute paths keeps a relative and an absolute spelling of the same folder from
    // appearing twice.
    const QString path = QDir(folder).absolutePath();
    // Removing and then prepending moves an existing entry to the front: with [A, B, C],
    // remembering B gives [B, A, C], and mid(0, 10) drops anything past ten.
    recent.removeAll(path);
    recent.prepend(path);
    settings.setValue(kRecent, recent.mid(0, 10));
}

void CompanyChooser::setFolder(const QString& folder) {
    const QString path = QDir(folder).absolutePath();
    // Adds the path only when it is missing. Setting the text triggers loadUsers only if the
    // current text actually changes.
    if (m_folder->findText(path) < 0)
        m_folder->insertItem(0, path);
    m_folder->setCurrentText(path);
}

void CompanyChooser::loadUsers() {
    m_user->clear();
    // Clearing and disabling first means every early return and every error leaves Apri disabled
    // with no users listed.
    m_open->setEnabled(false);
    const QString dir = folder();
    if (dir.isEmpty()) {
        m_message->setText(
            QStringLiteral("Scegliere la cartella di una ditta o crearne una nuova."));
        return;
    }
    if (!Company::exists(dir)) {
        m_message->setText(QStringLiteral("La cartella %1 non contiene una ditta.").arg(dir));
        return;
    }
    try {
        const Company company = Company::open(dir);
        const auto db = company.connect();
        // Only users with FlAttivo are offered, each shown as "id - description" with its id as
        // item data.
        for (const User& u : UserRepository(*db).list()) {
            if (u.FlAttivo)
                m_user->addItem(QStringLiteral("%1 - %2").arg(u.IdUtente).arg(u.DsUtente),
                                u.IdUtente);
        }
        m_message->setText(QStringLiteral("%1 - %2 (%3)")
                               .arg(company.code(), company.name(), company.location().display()));
        // Success drops the red style; the catch below restores it for the next error.
        m_message->setStyleSheet(QString());
        m_open->setEnabled(m_user->count() > 0);
    } catch (const Error& e) {
        m_message->setStyleSheet(QStringLiteral("color: #a00000"));
        m_message->setText(e.text());
    }
}

void CompanyChooser::browse() {
    const QString dir =
        QFileDialog::getExistingDirectory(this, QStringLiteral("Cartella della ditta"), folder());
    // The folder dialog returns an empty string when it is cancelled, so the folder is left as it
    // was.
    if (!dir.isEmpty())
        setFolder(dir);
}

void CompanyChooser::createCompany() {
    NewCompanyDialog dialog(this);
    // The new company's folder becomes current, which in turn loads its users.
    if (dialog.exec() == QDialog::Accepted)
        setFolder(dialog.folder());
}

} // namespace arv
