/*
 * Collects the folder, code, name and database choice for a new company, then either creates the
 * company with its database and default row types or attaches a company that a database already
 * holds to the chosen folder. The constructor builds the form and wires three reactions: the
 * PostgreSQL choice enables the URL field, the attach box disables code and name, and Sfoglia
 * fills the folder. accept() checks the input, calls Company, and closes the dialog only when
 * nothing threw. folder() returns the trimmed path, both while checking and after the dialog has
 * closed.
 */
#include "newcompanydialog.h"
#include "host/masters/demodata.h"

#include "host/company.h"
#include "host/kmessage.h"
#include "platform/error.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace arv {

NewCompanyDialog::NewCompanyDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Nuova ditta"));
    m_folder = new QLineEdit(this);
    // The width follows the font (44 average characters), so it grows with larger system fonts.
    m_folder->setMinimumWidth(fontMetrics().averageCharWidth() * 44);
    auto* browse = new QPushButton(QStringLiteral("Sfoglia..."), this);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(browse);
    m_code = new QLineEdit(this);
    // Input stops at 20 characters; the allowed characters are only hinted by the placeholder and
    // are not checked here.
    m_code->setMaxLength(20);
    m_code->setPlaceholderText(QStringLiteral("lettere, cifre, - e _"));
    m_name = new QLineEdit(this);
    m_sqlite = new QRadioButton(QStringLiteral("SQLite, nella cartella della ditta"), this);
    m_postgres = new QRadioButton(QStringLiteral("PostgreSQL:"), this);
    // SQLite starts selected, which is why the URL field starts disabled below.
    m_sqlite->setChecked(true);
    m_url = new QLineEdit(this);
    m_url->setPlaceholderText(QStringLiteral("postgresql://utente@server/database"));
    m_url->setEnabled(false);
    m_attach = new QCheckBox(QStringLiteral("Collega la ditta già presente nel database "
                                            "(codice e ragione sociale restano quelli salvati)"),
                             this);
    auto* pgRow = new QHBoxLayout;
    pgRow->addWidget(m_postgres);
    pgRow->addWidget(m_url, 1);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Cartella:"), folderRow);
    form->addRow(QStringLiteral("Codice ditta:"), m_code);
    form->addRow(QStringLiteral("Ragione sociale:"), m_name);
    form->addRow(QStringLiteral("Database:"), m_sqlite);
    // Rows with an empty label keep the PostgreSQL choice and the attach box aligned under the
    // database options.
    form->addRow(QString(), pgRow);
    form->addRow(QString(), m_attach);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Crea"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // toggled fires on both check and uncheck. Choosing SQLite unchecks PostgreSQL, because radio
    // buttons with the same parent are exclusive, so the URL field is disabled again.
    connect(m_postgres, &QRadioButton::toggled, m_url, &QLineEdit::setEnabled);
    // Disabling keeps whatever was typed; accept() does not read code or name when attaching.
    connect(m_attach, &QCheckBox::toggled, this, [this](bool attach) {
        m_code->setEnabled(!attach);
        m_name->setEnabled(!attach);
    });
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString dir =
            QFileDialog::getExistingDirectory(this, QStringLiteral("Cartella della ditta"));
        // A cancelled picker returns an empty string, and the folder typed before is kept.
        if (!dir.isEmpty())
            m_folder->setText(dir);
    });
    // Crea goes through the overriding accept(), which checks the input before closing.
    connect(buttons, &QDialogButtonBox::accepted, this, &NewCompanyDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString NewCompanyDialog::folder() const {
    return m_folder->text().trimmed();
}

void NewCompanyDialog::accept() {
    if (folder().isEmpty()) {
        KMessage(QStringLiteral("Indicare la cartella della ditta"), MsgType::Warning);
        return;
    }
    // A URL made only of blanks counts as missing.
    if (m_postgres->isChecked() && m_url->text().trimmed().isEmpty()) {
        KMessage(QStringLiteral("Indicare l'indirizzo del database PostgreSQL"), MsgType::Warning);
        return;
    }
    // SQLite is passed as an empty string; a PostgreSQL URL is passed trimmed.
    const QString database = m_postgres->isChecked() ? m_url->text().trimmed() : QString();
    try {
        if (m_attach->isChecked())
            Company::attach(folder(), database);
        else {
            // Default row types are written through a connection to the new company's database
            // only when creating; an attached company keeps what it has.
            const Company c = Company::create(folder(), m_code->text().trimmed(),
                                              m_name->text().trimmed(), database);
            // Its documents have their default row types from the start.
            creaTipiRigoStandard(*c.connect());
        }
    } catch (const Error& e) {
        // The error is shown and the dialog stays open with every field as typed.
        KMessage(e.text(), MsgType::Error);
        return;
    }
    // Reached only when neither creating nor attaching threw.
    QDialog::accept();
}

} // namespace arv
