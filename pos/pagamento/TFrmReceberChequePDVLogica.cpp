/*
 * Holds the cheque dialog's validation and figures over the sale's cheque receivables, which
 * TRecebiveisVenda reads and writes; the object keeps only the customer, count and total last
 * read, never the cheques themselves. AoExibir must run first, after FIDVenda and FValorReceber
 * are set: it loads the customer and totals and remembers the cheque total at opening. Each add
 * and delete re-reads the totals. Gravar re-reads them once more before checking the count and the
 * limit, then writes the customer and document to the sale.
 */
#include "pos/pagamento/TFrmReceberChequePDVLogica.h"

#include "core/TClassificacaoErro.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSistemaMensagens.h"
#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "platform/db/Query.h"
#include "platform/money/Errors.h"

namespace
{
const QString Titulo = QStringLiteral("Recebimento de Cheque");
const QString Especie = QStringLiteral("CHEQUE");
} // namespace

TFrmReceberChequePDVLogica::TFrmReceberChequePDVLogica(TdmConexao& conexao) : FConexao(conexao) {}

void TFrmReceberChequePDVLogica::AoExibir()
{
    const auto venda = TRecebiveisVenda(FConexao).LerVenda(FIDVenda);
    // When the sale is not found, the customer is 0.
    mIDCliente = venda ? venda->ID_CLIENTE : 0;
    AtualizarTotais();
    // The payment screen's remainder already leaves out the cheques recorded: they count again here.
    FChequesAoAbrir = FValorCheques;
}

void TFrmReceberChequePDVLogica::DefinirCliente(int aIDCliente)
{
    const auto venda = TRecebiveisVenda(FConexao).LerVenda(FIDVenda);
    try
    {
        // The sale's current payment method is written back unchanged with the new customer.
        // mIDCliente moves only after the write succeeds, so after a refusal it still names the
        // stored customer.
        TRecebiveisVenda(FConexao).GravarClienteForma(FIDVenda, aIDCliente, venda ? venda->ID_FORMAPAGTO : 0);
        mIDCliente = aIDCliente;
    }
    catch (const InvalidOperationError& e)
    {
        // The sale's titles name its customer: it stays as it was, and the operator is told why.
        TSistemaMensagens::Avisar(e.mensagem());
    }
    catch (const std::exception& e)
    {
        // The sale's titles name its customer: it stays as it was.
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao definir o cliente"));
    }
}

QList<TChequeArmazenado> TFrmReceberChequePDVLogica::Cheques() const
{
    // Only this company's cheques for the sale that are not settled are listed (a NULL QUITADO
    // counts as not settled), by ascending code, which gives the grid's row order.
    Query q(FConexao.DBConexao, QStringLiteral("SELECT CODIGO, CHQ_BANCO, CHQ_AGENCIA, CHQ_CONTA_CORRENTE, DOCUMENTO, "
                                               "CHQ_EMITENTE, VENCIMENTO, VALOR FROM FIN_CTARECEBER WHERE EMPRESA = :E "
                                               "AND IDVENDA = :V AND ESPECIE = 'CHEQUE' AND COALESCE(QUITADO, '') <> 'SIM' "
                                               "ORDER BY CODIGO"));
    q.param(QStringLiteral("E")).setInteger(SessaoEmpresa->DadosEmpresa().EMPRESA);
    q.param(QStringLiteral("V")).setInteger(FIDVenda);
    QList<TChequeArmazenado> r;
    for (q.open(); !q.eof(); q.next())
    {
        TChequeArmazenado c;
        c.CODIGO = q.field(0).asInteger();
        c.cheque.CHQ_BANCO = q.field(1).asString();
        c.cheque.CHQ_AGENCIA = q.field(2).asString();
        c.cheque.CHQ_CONTA_CORRENTE = q.field(3).asString();
        c.cheque.DOCUMENTO = q.field(4).asString();
        c.cheque.CHQ_EMITENTE = q.field(5).asString();
        // A NULL due date becomes an invalid QDate, which the grid shows as empty text.
        c.cheque.VENCIMENTO = q.field(6).isNull() ? QDate() : q.field(6).asDateTime().date();
        c.cheque.VALOR = q.field(7).asCurrency();
        r.append(c);
    }
    return r;
}

void TFrmReceberChequePDVLogica::AtualizarTotais()
{
    const TRecebiveisVenda recebiveis(FConexao);
    // Count and total are always re-read from the database, never summed here, so they stay right
    // after a failed write.
    FQuantidade = recebiveis.ContarReceber(FIDVenda, Especie);
    FValorCheques = recebiveis.TotalReceber(FIDVenda, Especie);
}

QString TFrmReceberChequePDVLogica::TextoTotais() const
{
    return QStringLiteral("Cheques: %1 | Valor Total: R$ %2").arg(FQuantidade).arg(FValorCheques.toText(2));
}

bool TFrmReceberChequePDVLogica::AdicionarCheque(const TChequeDigitado& aCheque)
{
    // A zero or negative amount is refused before the database is touched.
    if (aCheque.VALOR <= Currency())
    {
        TSistemaMensagens::Avisar(QStringLiteral("Valor do cheque deve ser maior que zero."), Titulo);
        return false;
    }
    TRecebiveisVenda recebiveis(FConexao);
    auto venda = recebiveis.LerVenda(FIDVenda);
    // When the sale is not found, nothing is written and false is returned without a message.
    if (!venda)
        return false;
    try
    {
        recebiveis.InserirCheque(*venda, aCheque);
    }
    catch (const std::exception& e)
    {
        // A sale that takes no payments now (concluded or settled elsewhere): nothing written,
        // and the operator reads why.
        TSistemaMensagens::LogarExcecao(e, Titulo);
        TSistemaMensagens::Avisar(TClassificacaoErro::Mensagem(e), Titulo);
        return false;
    }
    AtualizarTotais();
    return true;
}

bool TFrmReceberChequePDVLogica::ExcluirCheque(int aCodigo)
{
    bool excluido = false;
    try
    {
        TRecebiveisVenda(FConexao).ExcluirCheque(FIDVenda, aCodigo);
        excluido = true;
    }
    catch (const std::exception& e)
    {
        // The database refuses a cheque already received in the office; it stays, and the
        // operator reads why.
        TSistemaMensagens::LogarExcecao(e, Titulo);
        TSistemaMensagens::Avisar(TClassificacaoErro::Mensagem(e), Titulo);
    }
    // The totals are re-read even when the delete was refused.
    AtualizarTotais();
    return excluido;
}

bool TFrmReceberChequePDVLogica::Gravar()
{
    AtualizarTotais();
    if (FQuantidade == 0)
    {
        TSistemaMensagens::Avisar(QStringLiteral("Não há cheques geradas."), Titulo);
        return false;
    }
    // The limit adds back the cheques present at opening: with 50 already in cheques and 100 still
    // to receive, a total of 150 passes and 160 is refused.
    if (FValorCheques > FValorReceber + FChequesAoAbrir)
    {
        TSistemaMensagens::Avisar(QStringLiteral("Valor total dos Cheque a maio, corrija."), Titulo);
        return false;
    }
    try
    {
        // Writes the customer with the CPF_CNPJ read from the customer record. Only
        // InvalidOperationError becomes a warning and false; other exceptions reach the caller.
        TRecebiveisVenda(FConexao).GravarClienteDocumento(
            FIDVenda, mIDCliente, TUtilitarios::GetClienteCampo(mIDCliente, QStringLiteral("CPF_CNPJ")));
    }
    catch (const InvalidOperationError& e)
    {
        TSistemaMensagens::Avisar(e.mensagem(), Titulo);
        return false;
    }
    return true;
}
