#pragma once

// The NFC-e numbers left behind: taken from the company's sequence and carried by no sale any
// more (a retry of the NFC-e service that took a new number, a sale deleted after its number was
// taken). Each one is written in the transaction that leaves it behind, so a crash can lose none;
// the NFC-e lists offer them for voiding and a voiding marks them. Every number of a company's
// sequence is thus carried by exactly one sale or recorded here.
//
// Table NFCE_NUMEROS_ABANDONADOS: CODIGO, EMPRESA, MODELO ('65'), SERIE (as the sale row held it, in
// the settings' one form when it is a series), NUMERO, MOTIVO,
// ID_VENDA (the sale that held it), DATA_REGISTRO, INUTILIZADO ('NAO' until a voiding covers it);
// one row per company, model, series and number.

#include <QList>
#include <QString>

class Connection;

class TNumerosAbandonados
{
public:
    struct TNumero
    {
        int Empresa = 0;
        QString Serie;
        int Numero = 0;
        QString Motivo;
        int IDVenda = 0;
    };

    // Reasons written by the program.
    static inline const QString MotivoNovaTentativa =
        QStringLiteral("Nova numeração: a SEFAZ respondeu que a chave deste número não está registrada");
    static inline const QString MotivoVendaExcluida = QStringLiteral("Venda excluída depois de receber o número");

    // Records the number inside the caller's transaction on aConexao, its series in the one
    // stored form (TSerieFiscal::Normalizar); a number already recorded for that series, in any
    // form, stays as it was. Nothing for a number not above 0.
    static void Registrar(Connection& aConexao, const TNumero& aNumero);
    // Marks the company's numbers of that series (by value) from aInicial to aFinal as voided.
    static void MarcarInutilizados(Connection& aConexao, int aEmpresa, int aSerie, int aInicial, int aFinal);
    // The company's numbers still to be voided, by series and number, each series in its stored
    // form and each number once ("001" and "1" are one series).
    [[nodiscard]] static QList<TNumero> Pendentes(Connection& aConexao, int aEmpresa);
    // "série 1: 5, 7; série 2: 3" for a message; empty for none.
    [[nodiscard]] static QString Texto(const QList<TNumero>& aNumeros);
};
