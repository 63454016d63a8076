#pragma once

#include <QHash>
#include <QString>

namespace arv {

class Db;

/// A master's texts in one language; empty texts are not translated.
struct Traduzione {
    QString Descrizione;
    QString Note;
};

/// The host's translations table ("Traduzioni", keyed "Tabella;Codice;IdLingua"), each key
/// read once: a run writing many rows of one article asks the database only once.
class Traduzioni {
public:
    explicit Traduzioni(Db& db) : m_db(db) {}
    /// The translation of `codice` of `tabella` ("Articoli") in language `idLingua`; empty
    /// texts when there is none or the language is 0.
    const Traduzione& traduzione(const QString& tabella, const QString& codice, int idLingua);

private:
    Db& m_db;
    QHash<QString, Traduzione> m_cache;
};

} // namespace arv
