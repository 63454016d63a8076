#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace arv {

/// Creates a company: its folder, code and name, and its database (a SQLite file in the folder,
/// or a PostgreSQL database named by a URL without password); or attaches the company a
/// database already holds to a new folder. A refusal is shown and every value stays as typed.
class NewCompanyDialog : public QDialog {
    Q_OBJECT
public:
    explicit NewCompanyDialog(QWidget* parent = nullptr);
    /// The folder of the company created.
    QString folder() const;

    void accept() override;

private:
    QLineEdit* m_folder;
    QLineEdit* m_code;
    QLineEdit* m_name;
    QRadioButton* m_sqlite;
    QRadioButton* m_postgres;
    QLineEdit* m_url;
    QCheckBox* m_attach;
};

} // namespace arv
