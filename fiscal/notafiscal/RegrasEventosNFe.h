#pragma once

// What the NF-e event dialogs check before the list sends anything: the cancellation reason,
// the correction letter's text (its count, caption, colour, typing filter and the one-line text
// that is sent) and the voiding range, including the refusal of a range that still holds
// documents of the company.

#include <QChar>
#include <QColor>
#include <QString>

class Connection;
#include "nfe/transmission/evento/TRetConsSitNFe.h"

namespace RegrasEventosNFe {

// --- Cancellation ----------------------------------------------------------------------------
inline constexpr int MinimoCancelamento = 16;
// Empty when the trimmed reason has 16 characters or more; else the dialog's error.
[[nodiscard]] QString ValidarJustificativaCancelamento(const QString& ATexto);

// --- Correction letter -----------------------------------------------------------------------
inline constexpr int MinimoCCe = 15;
inline constexpr int MaximoCCe = 1000;
inline constexpr int LimiteCartasCCe = 20;

// The text as it is counted and sent: each line break a space, trimmed, double spaces made
// single (one pass).
[[nodiscard]] QString TextoCCe(const QString& ATexto);

struct TContadorCCe
{
    QString Caption;
    QColor Cor;
};
[[nodiscard]] TContadorCCe ContadorCCe(const QString& ATexto);
// Empty when the text may be sent; else the message to show.
[[nodiscard]] QString ValidarMotivoCCe(const QString& ATexto);
// Backspace, Enter, U+0020..U+007E and U+00A0..U+00FF (what the event's schema accepts: º, ª, ° ...).
[[nodiscard]] bool AceitaCaractereCCe(QChar AChar);
// The sequence of the next letter: one more than the highest registered CC-e sequence among
// the events of a situation reply, 1 when none.
[[nodiscard]] int ProximaSequenciaCCe(const TRetEventoNFeCollection& AEventos);

// --- Voiding ---------------------------------------------------------------------------------
struct TPedidoInutilizacao
{
    int Ano = 0;
    int Serie = 0;
    int NumeroInicial = 0;
    int NumeroFinal = 0;
    QString Justificativa;
};

enum class TCampoInutilizacao { Nenhum, Justificativa, NumeroInicial, NumeroFinal, Serie, Ano };

struct TFalhaInutilizacao
{
    QString Mensagem; // empty: the request may go
    bool Erro = false; // an error box, else a warning
    TCampoInutilizacao Foco = TCampoInutilizacao::Nenhum;
};

// The dialog's first six tests, in order; none reads the database.
[[nodiscard]] TFalhaInutilizacao ValidarInutilizacao(const TPedidoInutilizacao& APedido);

// The used-number check: true when no NF-e of the company (whatever its state: open, in
// contingency, authorised, denied or cancelled) carries a number of the range in that series;
// else false and the refusal text naming each sale (or the database-error text).
[[nodiscard]] bool VerificarNumeracaoUtilizada(Connection& AConexao, int AEmpresa, int ASerie, int ANumInicial,
                                               int ANumFinal, QString& AMensagem);

// All the tests, the database's in one transaction holding the company's NF-e numbering lock
// (TNumeracaoNFe): the dialog's six, the used-number check, then a range of the company's NF-e
// series beyond its last number ("NUMERAÇÃO AINDA NÃO EMITIDA!": still to be issued). The step
// PassoFaixaInutilizacao is reached with the lock held.
[[nodiscard]] TFalhaInutilizacao ConferirInutilizacao(Connection& AConexao, int AEmpresa,
                                                      const TPedidoInutilizacao& APedido);
inline constexpr const char* PassoFaixaInutilizacao = "inutilizacaonfe.faixa";

// After the authority voided the range: each number of it gets a row of its own (code '5', the
// list's "Inutilizada" tab; a number recorded before stays), in one transaction holding the
// NF-e numbering lock; a sequence of that series found behind the range (moved back in the
// settings since the check) is moved to its last number. The step PassoNumeroInutilizacao is
// reached after each number. Raises the database's error with nothing written.
void RegistrarInutilizacao(Connection& AConexao, int AEmpresa, int ASerie, int AInicial, int AFinal,
                           const QString& AProtocolo = {});
inline constexpr const char* PassoNumeroInutilizacao = "inutilizacaonfe.numero";

// The record of one number the authority answered 563 for alone (voided there before, its record
// here lost: the list's voiding killed after the 102, or its record refused), written as
// RegistrarInutilizacao writes it, in one transaction holding the NF-e numbering lock; only a number
// no NF-e of the company carries (VerificarNumeracaoUtilizada, read under the lock): false, nothing
// written, when one does. Raises the database's error with nothing written.
[[nodiscard]] bool RegistrarJaInutilizado(Connection& AConexao, int AEmpresa, int ASerie, int ANumero,
                                          const QString& AProtocolo = {});

} // namespace RegrasEventosNFe
