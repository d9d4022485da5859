#pragma once

// A payable or receivable changed by hand (the entry windows' "Editar") is changed only while it
// is open: the row is locked and its state read again in the transaction that writes, and a
// settled or cancelled title is refused with the reason. The settlement and the reversal lock the
// same row (TBaixaTitulo), so an edit and a settlement of one title never both land.

#include <QString>

#include "platform/money/Currency.h"

class Connection;

class TTravaTitulo
{
public:
    // Why a title in state AQuitado (QUITADO as stored; empty reads 'NAO') can no longer be
    // changed by hand; empty while it is open.
    [[nodiscard]] static QString MotivoFechado(const QString& AQuitado);
    // In the caller's transaction: locks title ACodigo of company AEmpresa in ATabela
    // ("FIN_CTAPAGAR" or "FIN_CTARECEBER", a fixed name) and raises TErroBaixa unless it is
    // still open: MotivoFechado's reason, TBaixaTitulo::MensagemTituloEmUso when another terminal
    // holds the row, or "Título n não encontrado." when it is gone.
    static void TravarAberto(Connection& AConexao, const QString& ATabela, int ACodigo, int AEmpresa);
    // In the caller's transaction, after TravarAberto: the value an edit writes for title ACodigo
    // of ATabela. A title whose value its sale or purchase counts (a receivable of a sale, a
    // payable of a purchase other than a freight outside its invoice's total) keeps its value,
    // so that its origin's titles still add up to what the sale or purchase counts: a new value
    // is refused with TErroBaixa naming why and what to do; the same value at the cent keeps the
    // stored one (an older row's fraction of a cent included). Any other title takes ANovo.
    [[nodiscard]] static Currency ValorEditado(Connection& AConexao, const QString& ATabela, int ACodigo, Currency ANovo);
    // The condition an UPDATE of an open title carries: the state the edit saw; an update that
    // then changes no row is refused with MensagemNaoGravado.
    static const QString CondicaoAberto;
    static const QString MensagemNaoGravado;
};
