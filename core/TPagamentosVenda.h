#pragma once

// Whether a sale may take payments now: the one question every writer of a sale's payment rows
// asks before it writes. A sale's receivables (FIN_CTARECEBER naming it, its cheques among them)
// and its card rows (FIN_CARTAO) are written or deleted only while its situation takes items and
// payments (a sale open at a counter, an NF-e draft), under the sale's row lock, taken first in
// the writer's transaction: the payment dialog's clear and Esc, its instalment, card and cheque
// dialogs, the sale screen's discard. The database refuses the same rows itself (triggers
// FIN_CTARECEBER_VENDA_PAGAMENTOS and FIN_CARTAO_VENDA_PAGAMENTOS, upgrade 087), so a write that
// got past a window's check is refused all the same; the cancellation and the denial remove a sale's
// open rows once the sale has left force for good, which the triggers let through.

#include <QString>

#include "core/TSituacaoVenda.h"
#include "platform/money/Errors.h"

class Connection;

// A payment row refused because the sale takes no payments now (TPagamentosVenda::Mensagem).
class TVendaSemPagamentos : public InvalidOperationError
{
public:
    using InvalidOperationError::InvalidOperationError;
};

class TPagamentosVenda
{
public:
    TPagamentosVenda() = delete;

    // The situation's answer, from its table: the counter's open sale and the NF-e draft take
    // payments, no other.
    [[nodiscard]] static bool TomaPagamentos(TSituacaoVenda::TSituacao ASituacao);
    [[nodiscard]] static bool TomaPagamentos(const TSituacaoVenda::TLeitura& AVenda)
    {
        return AVenda.Existe && TomaPagamentos(TSituacaoVenda::Classificar(AVenda));
    }

    // Locks sale AIDVenda's row inside the caller's transaction and reads it under that lock (a
    // writer holding it is waited for; Firebird's conflict after its commit is raised as a
    // database error for the caller's retry). Existe false when the sale is gone.
    [[nodiscard]] static TSituacaoVenda::TLeitura Travar(Connection& AConexao, int AIDVenda);
    // Travar, raising TVendaSemPagamentos (Mensagem) unless the sale takes payments now.
    static void Exigir(Connection& AConexao, int AIDVenda);
    // "A venda 12 não recebe mais pagamentos (NFC-e autorizada): nenhum pagamento dela foi
    // gravado nem excluído."
    [[nodiscard]] static QString Mensagem(int AIDVenda, const TSituacaoVenda::TLeitura& AVenda);
};
