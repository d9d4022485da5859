#pragma once

// Every write of a sale's state columns goes through here. A sale moves from one situation
// (TSituacaoVenda) to another only by an operation of the program (the counter's conclusion, the
// send of its document, the denial, the NF-e's closing, the cancellation...) and only along a
// move this table holds. Inside the caller's transaction, the sale's row is locked and read as it
// is now; the operation must be one its situation allows and the situation the write leaves must
// be a move of that operation, else nothing is written and ERecusaTransicaoVenda names the sale
// and what it is.
//
// The database holds the same table (VENDAS_OPERACOES and VENDAS_TRANSICOES, upgrades 083, 086 and 100) and the
// trigger VENDAS_SITUACAO_PERMITIDA refuses any other change of a sale's situation, whatever path
// writes it. It learns the operation from the transaction's context variable
// ZAVO_TRANSICAO_VENDA ("<operation>:<sale>"), which this class sets right before its write and
// clears right after; a write that changes a situation without it (a raw UPDATE) is refused. A
// write that keeps the situation is always allowed by the database (older rows brought in by an
// upgrade, a sale's other columns); the program still asks the operation here.

#include <functional>

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include "core/TSituacaoVenda.h"
#include "platform/money/Errors.h"

class Connection;
class EditBuffer;

// A write the table does not allow; nothing was written.
class ERecusaTransicaoVenda : public InvalidOperationError
{
public:
    using InvalidOperationError::InvalidOperationError;
};

class TTransicaoVenda
{
public:
    using TSituacao = TSituacaoVenda::TSituacao;

    // In the order of VENDAS_OPERACOES. Nenhuma is a write of the program that names no
    // operation: it may only keep the situation.
    enum class TOperacao {
        Nenhuma,
        ConclusaoBalcao,   // the counter concludes its sale with its written-ahead document
        DesistenciaBalcao, // the counter gives its sale up, settled with the authority
        Transmissao,       // the document sent, resent, recovered or adopted (lists, NF-e wizard)
        Denegacao,         // the authority's denial recorded
        FechamentoNFe,     // an issued NF-e's closing (order billed, payment posted)
        Cancelamento,      // the sale cancelled (recorded first, its refund set waiting with it)
        Estorno,           // a waiting refund handed back from a register (its row of
                           // ESTORNOS_AGUARDANDO_CAIXA deleted; no write of the sale's columns)
        Consulta,          // the authorisation a query found recorded on a document that may not be sent
    };

    struct TInfoOperacao
    {
        TOperacao Operacao = TOperacao::Nenhuma;
        const char* Codigo = "";    // VENDAS_OPERACOES.OPERACAO
        const char* Descricao = ""; // what it is, in the user's words (VENDAS_OPERACOES.DESCRICAO)
    };

    struct TTransicao
    {
        TSituacao De;
        TSituacao Para;
        TOperacao Operacao;
    };

    // A column to write: a value (an invalid QVariant writes NULL), or an SQL expression over the
    // row for a column the situation does not read.
    struct TColuna
    {
        QString Nome;
        QVariant Valor;
        QString Expressao;
    };

    struct TEscrita
    {
        TOperacao Operacao = TOperacao::Nenhuma;
        QList<TColuna> Colunas;
        // The row as the write was decided from (an SQL condition on the sale's row, e.g.
        // "STATUS = :VISTO"), checked under the lock before the table is asked: a row that no
        // longer holds it is left as it is and Escrever answers false.
        QString Condicao;
        QList<QPair<QString, QVariant>> Parametros;
        // Called with the row read under the lock, before the table is asked: for a value that
        // depends on what the row holds now.
        std::function<void(const TSituacaoVenda::TLeitura&, QList<TColuna>&)> Ajustar;
    };

    TTransicaoVenda() = delete;

    // The operations (Nenhuma left out) and the moves, in the order of the database's tables.
    [[nodiscard]] static const QList<TInfoOperacao>& Operacoes();
    [[nodiscard]] static const TInfoOperacao& Info(TOperacao AOperacao);
    [[nodiscard]] static const QList<TTransicao>& Tabela();
    // The operation may act on a sale in ASituacao: the table holds a move of it from there.
    [[nodiscard]] static bool PodeFazer(TOperacao AOperacao, TSituacao ASituacao);
    // A write of AOperacao may leave a sale in APara from ADe: the same situation, or a move of
    // the table. The database's trigger answers the same (Nenhuma never moves).
    [[nodiscard]] static bool Permitida(TSituacao ADe, TSituacao APara, TOperacao AOperacao);
    // The situation of AVenda with the state columns among AColunas written over it.
    [[nodiscard]] static TSituacao Resultado(const TSituacaoVenda::TLeitura& AVenda, const QList<TColuna>& AColunas);

    // Locks sale AVenda (inside the connection's transaction; one is started and committed here
    // when none is active), reads it, asks the table and writes AEscrita's columns with one
    // UPDATE. False, nothing written, when the row is gone or no longer holds AEscrita.Condicao.
    // Raises ERecusaTransicaoVenda when the operation or the move is not allowed, and the
    // database's errors (a lock conflict included).
    [[nodiscard]] static bool Escrever(Connection& AConexao, int AVenda, const TEscrita& AEscrita);
    // The same for a write made by the caller (an edit buffer's post, a stored procedure): the
    // state columns it leaves are AColunas; AGravar runs under the lock and the permission.
    static void Escrever(Connection& AConexao, int AVenda, TOperacao AOperacao, const QList<TColuna>& AColunas,
                         const std::function<void()>& AGravar);
    // The state columns an edit buffer of VENDAS is about to post (its pending values).
    [[nodiscard]] static QList<TColuna> ColunasPendentes(const EditBuffer& AVenda);

    // "A venda 12 está na situação "..." e não aceita ...: nada foi gravado."
    [[nodiscard]] static QString MensagemOperacao(int AVenda, TSituacao ASituacao, TOperacao AOperacao);
    // "A venda 12 está na situação "..." e não pode passar a "..." por ...: nada foi gravado."
    [[nodiscard]] static QString MensagemTransicao(int AVenda, TSituacao ADe, TSituacao APara, TOperacao AOperacao);

    // The name of the transaction's context variable the trigger reads.
    static constexpr const char* Contexto = "ZAVO_TRANSICAO_VENDA";
};
