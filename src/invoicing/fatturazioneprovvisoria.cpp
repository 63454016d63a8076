// Contract invoicing: the provisional tables' totals, the copy of a definitive invoice for a
// provisional run, and the links to declarations of intent, written by the writer shared with
// intervention invoicing (scritturafatture).

#include "fatturazionestato.h"
#include "scritturafatture.h"

namespace arv {

namespace {

/// The run's tables as the shared writer sees them.
template <class S, class P> TabelleFatture tabelleDi(S& s, P preparata) {
    TabelleFatture t;
    t.teste = s.colTeste.get();
    t.righe = s.colRighe.get();
    t.insTeste = s.insTeste.get();
    t.insRighe = s.insRighe.get();
    t.totali = s.tabTotali;
    t.provvisoria = s.provvisoria;
    t.lettere = s.lettere;
    t.preparata = preparata;
    return t;
}

} // namespace

std::pair<TestaTotali, QList<RigaTotali>> TFVeskDMFatturazioneContratti::leggiTotali(int k) {
    return leggiTotaliFattura(
        tabelleDi(*m_s, [this](const QString& q) -> SqlQuery& { return preparata(q); }), k);
}

void TFVeskDMFatturazioneContratti::registraTotali(int k, const TestaTotali& testa,
                                                   const RisultatoTotali& r, bool sostituisci) {
    registraTotaliFattura(
        tabelleDi(*m_s, [this](const QString& q) -> SqlQuery& { return preparata(q); }), k, testa,
        r, sostituisci);
}

void TFVeskDMFatturazioneContratti::registraLettera(int k, const RisultatoTotali& r) {
    registraLetteraFattura(
        tabelleDi(*m_s, [this](const QString& q) -> SqlQuery& { return preparata(q); }), k, r);
}

int TFVeskDMFatturazioneContratti::CopiaFattura(int kFattCliT) {
    return copiaFatturaProvvisoria(
        m_db, tabelleDi(*m_s, [this](const QString& q) -> SqlQuery& { return preparata(q); }),
        kFattCliT, m_idOperatore);
}

} // namespace arv
