#pragma once

// The lock every write on a sale row takes when it depends on the state it saw: the row is
// locked (inside the caller's transaction) only while it still holds one of the states the
// write was decided from. The sale screen before it deletes or settles its sale, the NFC-e
// settlement and the lists before they ask the authority, and the outcomes they write all go
// through it, so one waits for the other and the second finds the first's result.

#include <QString>
#include <QStringList>

class Connection;

class TTravaVenda
{
public:
    TTravaVenda() = delete;

    // Locks sale AIDVenda when its STATUS is one of AEstados; false (nothing locked) when the row
    // is gone or holds another state. Raises the database's errors (a lock conflict included).
    [[nodiscard]] static bool NoEstado(Connection& AConexao, int AIDVenda, const QStringList& AEstados);
    // NoEstado, raising MensagemMudou otherwise.
    static void Exigir(Connection& AConexao, int AIDVenda, const QStringList& AEstados);
    // "A venda %1 mudou de situação em outra tela ou terminal: nada foi gravado."
    [[nodiscard]] static QString MensagemMudou(int AIDVenda);
};
