#pragma once

#include <QDate>
#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace arv {

/// The first window of arv: the company (a folder, chosen among the recent ones, browsed for or
/// created), the user (from the company's Utenti) and the working date.
class CompanyChooser : public QDialog {
    Q_OBJECT
public:
    explicit CompanyChooser(QWidget* parent = nullptr);

    QString folder() const;
    int user() const;
    QDate workingDate() const;
    /// Puts a company folder first among the recent ones.
    static void rememberFolder(const QString& folder);

private:
    void loadUsers();
    void browse();
    void createCompany();
    void setFolder(const QString& folder);

    QComboBox* m_folder;
    QComboBox* m_user;
    QDateEdit* m_date;
    QLabel* m_message;
    QPushButton* m_open;
};

} // namespace arv
