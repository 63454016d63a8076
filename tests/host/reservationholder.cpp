// A second program for the reservation tests: opens the company, reserves one record and then
// keeps its main thread busy (as a long batch run does) for the given seconds. Prints
// "PRESA <session>" once the record is reserved, "OCCUPATA" when another session holds it.
//
//     reservation_holder FOLDER DB LOCK KEY SECONDS TIMEOUT
#include "host/company.h"
#include "host/reservations.h"
#include "platform/error.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <thread>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 7) {
        std::fprintf(stderr, "uso: reservation_holder CARTELLA DB LOCK CHIAVE SECONDI TIMEOUT\n");
        return 64;
    }
    try {
        const arv::Company company = arv::Company::open(a.at(1), a.at(2));
        auto db = company.connect();
        arv::Reservations r(*db, 1, std::chrono::seconds(a.at(6).toInt()));
        if (!r.Prenota(a.at(3), QStringLiteral("PROVA"), a.at(4))) {
            std::printf("OCCUPATA\n");
            return 2;
        }
        std::printf("PRESA %d\n", r.sessionId());
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::seconds(a.at(5).toInt()));
    } catch (const arv::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
