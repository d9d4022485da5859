/*
 * Holds the logic behind the store-credit instalment dialog. It reads and writes the sale's
 * receivables of the CREDITOLOJA species, partly through TRecebiveisVenda and partly through
 * direct queries. The dialog sets FIDVenda and FValorReceber and then calls AoExibir, which loads
 * the customer, the payment method and the amount already split into FTotalParcelado.
 * GerarParcelas, AlterarParcela, ExcluirParcelas and the closing calls Confirmar, Gravar and Sair
 * report most refusals as a warning and a false or early return. FGerouParcelas blocks Sair after
 * a generation until Confirmar clears it, and AoFechar recomputes the outputs from the stored
 * rows.
 */
#include "pos/pagamento/TFrmGeraParcelasPDVLogica.h"

#include "core/TPagamentosVenda.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSistemaMensagens.h"
#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Errors.h"
#include "pos/pagamento/GerarParcelas.h"
#include "pos/pagamento/TRecebiveisVenda.h"

namespace
{
const QString TituloMensagem = QStringLiteral("Contas a Receber");
// The species passed to every TRecebiveisVenda count and total in this file. Parcelas writes the
// same value inline in its SQL, so the two spellings must stay equal.
const QString Especie = QStringLiteral("CREDITOLOJA");
} // namespace

TFrmGeraParcelasPDVLogica::TFrmGeraParcelasPDVLogica(TdmConexao& conexao) : FConexao(conexao) {}

// The payment-method types whose schedules GerarParcelas accepts, passed to LerPrazos. The static
// local is built on the first call and shared afterwards.
const QStringList& TFrmGeraParcelasPDVLogica::TiposAceitos()
{
    static const QStringList tipos{QStringLiteral("FPCREDITOLOJA"), QStringLiteral("FBOLETO")};
    return tipos;
}

// FTotalParcelado is taken from the rows already stored. Later edits are therefore checked against
// the split that existed when the dialog opened.
void TFrmGeraParcelasPDVLogica::AoExibir()
{
    const auto venda = TRecebiveisVenda(FConexao).LerVenda(FIDVenda);
    // When no sale is found, both boxes start at 0 and nothing fails here.
    mIDCliente = venda ? venda->ID_CLIENTE : 0;
    mIDFPagto = venda ? venda->ID_FORMAPAGTO : 0;
    FTotalParcelado = TRecebiveisVenda(FConexao).TotalReceber(FIDVenda, Especie);
}

QString TFrmGeraParcelasPDVLogica::Titulo() const
{
    return QStringLiteral("Gerar Parcelas (R$ ") + FValorReceber.toText(2) + QStringLiteral(")");
}

// The payment method is written again together with the new customer, so the sale keeps its
// current mIDFPagto.
bool TFrmGeraParcelasPDVLogica::DefinirCliente(int aIDCliente)
{
    try
    {
        TRecebiveisVenda(FConexao).GravarClienteForma(FIDVenda, aIDCliente, mIDFPagto);
    }
    catch (const InvalidOperationError& e)
    {
        // The instalments name the sale's customer: the operator is told why it stays.
        TSistemaMensagens::Avisar(e.mensagem(), TituloMensagem);
        return false;
    }
    catch (const std::exception& e)
    {
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao definir o cliente"));
        return false;
    }
    // mIDCliente changes only after the write succeeded. After a refusal the caller can put the
    // old value back in the box.
    mIDCliente = aIDCliente;
    return true;
}

// mIDFPagto is set before the write, and any exception from the write reaches the caller.
void TFrmGeraParcelasPDVLogica::DefinirFormaPagto(int aIDForma)
{
    mIDFPagto = aIDForma;
    TRecebiveisVenda(FConexao).GravarClienteForma(FIDVenda, mIDCliente, mIDFPagto);
}

QString TFrmGeraParcelasPDVLogica::NomeFormaPagto() const
{
    Query q(FConexao.DBConexao, QStringLiteral("SELECT NOME FROM CAD_FORMAPAGTO WHERE CODIGO = :F"));
    q.param(QStringLiteral("F")).setInteger(mIDFPagto);
    q.open();
    // No matching method, including code 0, gives an empty name.
    return q.eof() ? QString() : q.field(0).asString();
}

// Lists the current company's store-credit rows for the sale in instalment order, using CODIGO to
// break ties. The date columns are cut to their dates.
QList<TParcelaArmazenada> TFrmGeraParcelasPDVLogica::Parcelas() const
{
    Query q(FConexao.DBConexao, QStringLiteral("SELECT CODIGO, DATA, VENCIMENTO, DOCUMENTO, VALOR FROM FIN_CTARECEBER "
                                               "WHERE EMPRESA = :E AND IDVENDA = :V AND ESPECIE = 'CREDITOLOJA' "
                                               "ORDER BY PARCELA, CODIGO"));
    q.param(QStringLiteral("E")).setInteger(SessaoEmpresa->DadosEmpresa().EMPRESA);
    q.param(QStringLiteral("V")).setInteger(FIDVenda);
    QList<TParcelaArmazenada> r;
    for (q.open(); !q.eof(); q.next())
        r.append({q.field(0).asInteger(), q.field(1).asDateTime().date(), q.field(2).asDateTime().date(),
                  q.field(3).asString(), q.field(4).asCurrency()});
    return r;
}

bool TFrmGeraParcelasPDVLogica::AlterarParcela(const TParcelaArmazenada& aParcela)
{
    // A default Currency is zero, so both 0,00 and -5,00 are refused here before any database
    // call.
    if (aParcela.VALOR <= Currency())
    {
        TSistemaMensagens::Avisar(QStringLiteral("O valor da parcela deve ser maior que zero."), TituloMensagem);
        return false;
    }
    try
    {
        // Under the sale's lock and only while it takes payments, as every write of this dialog,
        // and never above what the sale owes.
        TRecebiveisVenda(FConexao).AlterarParcela(FIDVenda, aParcela.CODIGO, aParcela.VENCIMENTO, aParcela.DOCUMENTO,
                                                  aParcela.VALOR);
    }
    catch (const InvalidOperationError& e)
    {
        // The sale takes no payments now, or the amount would pay more than the sale's total:
        // nothing stored, and the operator reads why.
        TSistemaMensagens::Avisar(e.mensagem(), TituloMensagem);
        return false;
    }
    return true;
}

// With no rows there is nothing to reconcile, so the check passes. Example: FTotalParcelado is
// 300,00 and the rows are 100,00 + 100,00 + 90,00 = 290,00; the warning shows both figures and the
// result is false.
bool TFrmGeraParcelasPDVLogica::ParcelasConferem() const
{
    const TRecebiveisVenda recebiveis(FConexao);
    if (recebiveis.ContarReceber(FIDVenda, Especie) == 0)
        return true;
    const Currency soma = recebiveis.TotalReceber(FIDVenda, Especie);
    if (soma == FTotalParcelado)
        return true;
    TSistemaMensagens::Avisar(QStringLiteral("A soma das parcelas (R$ %1) difere do valor parcelado (R$ %2).\r\n"
                                             "Corrija os valores das parcelas.")
                                  .arg(soma.toText(2), FTotalParcelado.toText(2)),
                              TituloMensagem);
    return false;
}

// The checks run in a fixed order: the method's schedule, the balance, existing rows, then the
// customer. Only the first failure is reported.
void TFrmGeraParcelasPDVLogica::GerarParcelas()
{
    TRecebiveisVenda recebiveis(FConexao);
    const auto venda = recebiveis.LerVenda(FIDVenda);
    // A missing sale skips LerPrazos, so it gets the same "inform the payment method" message as a
    // missing schedule.
    const auto prazos = venda ? recebiveis.LerPrazos(venda->ID_FORMAPAGTO, TiposAceitos()) : std::nullopt;
    if (!prazos)
    {
        TSistemaMensagens::Avisar(QStringLiteral("É necessário informar a forma de pagamento"), TituloMensagem);
        return;
    }
    // A negative amount due is clamped to zero. Example: -10,00 becomes 0,00 and is reported as
    // having no balance.
    const Currency ttNota = FValorReceber.isNegative() ? Currency() : FValorReceber;
    if (ttNota.isZero())
    {
        TSistemaMensagens::Avisar(QStringLiteral("Não há saldo disponivel para gerar faturas."), TituloMensagem);
        return;
    }
    if (recebiveis.ContarReceber(FIDVenda, Especie) > 0)
    {
        TSistemaMensagens::Avisar(QStringLiteral("Fatura já existe"), TituloMensagem);
        return;
    }
    // venda cannot be empty here, because an empty sale already left through the schedule check.
    if (venda->ID_CLIENTE <= 0)
    {
        TSistemaMensagens::Avisar(QStringLiteral("É necessário informar um cliente"), TituloMensagem);
        return;
    }
    const TResultadoParcelas parcelas = ::GerarParcelas(ttNota, *prazos, venda->EMISSAO);
    if (!parcelas.ok())
        TSistemaMensagens::Avisar(parcelas.recusa, TituloMensagem);
    else
    {
        try
        {
            // A false return is read as rows already existing, the same case as the count above,
            // found again at write time.
            if (!recebiveis.GravarParcelas(*venda, parcelas))
                TSistemaMensagens::Avisar(QStringLiteral("Fatura já existe"), TituloMensagem);
        }
        catch (const InvalidOperationError& e)
        {
            // The sale takes no payments now, or the instalments would pay more than its total:
            // nothing written, and the operator reads why.
            TSistemaMensagens::Avisar(e.mensagem(), TituloMensagem);
        }
        catch (const std::exception& e)
        {
            TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao gerar parcelas"));
        }
    }
    // This also runs after a refusal or an error, so the outputs always follow what is actually
    // stored. FGerouParcelas is raised only when the stored total is above zero.
    FValorParcelas = recebiveis.TotalReceber(FIDVenda, Especie);
    FGerouParcelas = FValorParcelas > Currency();
    FTotalParcelado = FValorParcelas;
}

bool TFrmGeraParcelasPDVLogica::Confirmar()
{
    // Only the presence of rows and their sum are checked, not whether this dialog generated them.
    if (TRecebiveisVenda(FConexao).ContarReceber(FIDVenda, Especie) > 0)
    {
        if (!ParcelasConferem())
            return false;
        // Clearing the flag lets Sair and the closing checks pass afterwards.
        FGerouParcelas = false;
        return true;
    }
    TSistemaMensagens::Avisar(QStringLiteral("Não há parcelas geradas."), TituloMensagem);
    return false;
}

bool TFrmGeraParcelasPDVLogica::Gravar()
{
    // An empty document (no CPF_CNPJ on the customer) skips the write, and Gravar goes straight to
    // Confirmar.
    const QString documento = TUtilitarios::GetClienteCampo(mIDCliente, QStringLiteral("CPF_CNPJ"));
    if (!documento.isEmpty())
    {
        try
        {
            TRecebiveisVenda(FConexao).GravarClienteDocumento(FIDVenda, mIDCliente, documento);
        }
        catch (const InvalidOperationError& e)
        {
            TSistemaMensagens::Avisar(e.mensagem(), TituloMensagem);
            return false;
        }
    }
    return Confirmar();
}

bool TFrmGeraParcelasPDVLogica::ExcluirParcelas()
{
    // The emptiness check uses the same query as the grid, so it sees only the current company's
    // store-credit rows.
    if (Parcelas().isEmpty())
    {
        TSistemaMensagens::Avisar(QStringLiteral("não há dados para excluir"));
        return false;
    }
    if (!TSistemaMensagens::Confirmar(QStringLiteral("Conta a Receber\rExcluir faturas?"), QStringLiteral("Confirmação")))
        return false;
    try
    {
        // Its own rows only: the cheques the customer handed over stay with the sale.
        TRecebiveisVenda(FConexao).ExcluirParcelasCrediario(FIDVenda);
    }
    catch (const TVendaSemPagamentos& e)
    {
        TSistemaMensagens::Avisar(e.mensagem(), TituloMensagem);
        return false;
    }
    catch (const std::exception& e)
    {
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao excluir parcelas"));
        return false;
    }
    // Once the rows are gone, Sair is no longer blocked by an earlier generation.
    FGerouParcelas = false;
    return true;
}

bool TFrmGeraParcelasPDVLogica::Sair()
{
    // After a generation the set must be confirmed before the dialog may close.
    if (FGerouParcelas)
    {
        TSistemaMensagens::Avisar(QStringLiteral("Clique em Gravar e Sair (F5)."), TituloMensagem);
        return false;
    }
    // The edits are stored as typed: a set that no longer adds up stays open until corrected.
    return ParcelasConferem();
}

// Runs on every close, so the caller reads FValorParcelas and FGerouParcelas from the stored rows
// whatever button ended the dialog.
void TFrmGeraParcelasPDVLogica::AoFechar()
{
    FValorParcelas = TRecebiveisVenda(FConexao).TotalReceber(FIDVenda, Especie);
    FGerouParcelas = FValorParcelas > Currency();
}
