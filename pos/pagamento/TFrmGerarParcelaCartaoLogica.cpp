/*
 * Holds the logic of the card instalment dialog, which stores one card's instalments in FIN_CARTAO
 * under the debit or credit species that FTipo selects. Within the sale a card is identified by
 * its NSU. Faturas groups the unsettled card rows by NSU, Parcelas lists one NSU's rows, and
 * NSUSelecionado carries the NSU the grids show from one call to the next. The view fills
 * IDFormaPagto, IndiceBandeira and NSU before calling Parcelar or Gravar. Parcelar writes through
 * TRecebiveisVenda and raises FGerouParcelas, which blocks Sair until Gravar clears it.
 */
#include "pos/pagamento/TFrmGerarParcelaCartaoLogica.h"

#include "core/TPagamentosVenda.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSistemaMensagens.h"
#include "core/TdmConexao.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "pos/pagamento/GerarParcelas.h"
#include "platform/money/Errors.h"
#include "pos/pagamento/TRecebiveisVenda.h"

namespace
{
const QString TituloMensagem = QStringLiteral("Cartão de Credito ou Debito");
// Every query here is limited to the session's current company.
int empresa() { return SessaoEmpresa->DadosEmpresa().EMPRESA; }
} // namespace

TFrmGerarParcelaCartaoLogica::TFrmGerarParcelaCartaoLogica(TdmConexao& conexao) : FConexao(conexao) {}

QString TFrmGerarParcelaCartaoLogica::Especie() const
{
    // Any FTipo other than "DEBITO" is treated as credit.
    return FTipo == QLatin1String("DEBITO") ? QStringLiteral("CARTAO DEBITO") : QStringLiteral("CARTAO CREDITO");
}

void TFrmGerarParcelaCartaoLogica::AoExibir()
{
    FBandeiras.clear();
    // The brands are ordered by IDFIS and then ID, the same order the view's combo shows, so the
    // combo index picks the same entry. Card rows store the IDFIS, which is also what Faturas
    // joins on.
    Query q(FConexao.DBConexao, QStringLiteral("SELECT ID, BANDEIRA, IDFIS, CNPJ FROM CAD_BANDEIRACARTAO ORDER BY IDFIS, ID"));
    for (q.open(); !q.eof(); q.next())
        FBandeiras.append({q.field(0).asInteger(), q.field(1).asString(), q.field(2).asInteger(), q.field(3).asString()});
    const QList<TFaturaCartao> faturas = Faturas();
    // The first card by lowest row code is preselected, or none when the sale has no unsettled
    // card rows.
    NSUSelecionado = faturas.isEmpty() ? QString() : faturas.first().nsu;
}

QString TFrmGerarParcelaCartaoLogica::Titulo() const
{
    return QStringLiteral("Gerar Parcelas Cartão de Credito (R$ ") + FValorReceber.toText(2) + QStringLiteral(")");
}

QList<TOpcaoCodigoNome> TFrmGerarParcelaCartaoLogica::FormasPagto() const
{
    Query q(FConexao.DBConexao, QStringLiteral("SELECT CODIGO, NOME FROM CAD_FORMAPAGTO WHERE TIPO_PAGAMENTO = :T "
                                               "ORDER BY NOME"));
    // Only methods of the dialog's own card kind are offered.
    q.param(QStringLiteral("T")).setString(FTipo == QLatin1String("DEBITO") ? QStringLiteral("FPCARTAODEBITO")
                                                                            : QStringLiteral("FPCARTAOCREDITO"));
    QList<TOpcaoCodigoNome> r;
    for (q.open(); !q.eof(); q.next())
        r.append({q.field(0).asInteger(), q.field(1).asString()});
    return r;
}

QList<TFaturaCartao> TFrmGerarParcelaCartaoLogica::Faturas() const
{
    // Both species are listed whatever FTipo is, one line per NSU, leaving out settled rows.
    // Example: two rows with NSU 123 of 50,00 each give one line with quantity 2 and value 100,00.
    // Cards appear in the order their first row was created.
    Query q(FConexao.DBConexao,
            QStringLiteral("SELECT COUNT(*), MAX(F.NOME), MAX(B.BANDEIRA), C.CARTAO_NSU, SUM(C.VALOR) FROM FIN_CARTAO C "
                           "LEFT JOIN CAD_FORMAPAGTO F ON F.CODIGO = C.FORMA_PAGTO "
                           "LEFT JOIN CAD_BANDEIRACARTAO B ON B.IDFIS = C.CARTAO_BANDEIRA "
                           "WHERE C.EMPRESA = :E AND C.IDVENDA = :V AND C.ESPECIE IN ('CARTAO DEBITO', 'CARTAO CREDITO') "
                           "AND COALESCE(C.QUITADO, '') <> 'SIM' GROUP BY C.CARTAO_NSU ORDER BY MIN(C.CODIGO)"));
    q.param(QStringLiteral("E")).setInteger(empresa());
    q.param(QStringLiteral("V")).setInteger(FIDVenda);
    QList<TFaturaCartao> r;
    for (q.open(); !q.eof(); q.next())
    {
        TFaturaCartao f;
        f.quantidade = q.field(0).asInteger();
        // A method or brand missing from the tables still gives a line, labelled in place of the
        // name.
        f.tipo = q.field(1).isNull() ? QStringLiteral("Forma de pagamento não encontrada") : q.field(1).asString();
        f.bandeira = q.field(2).isNull() ? QStringLiteral("Bandeira não encontrada") : q.field(2).asString();
        f.nsu = q.field(3).asString();
        f.valor = q.field(4).asCurrency();
        r.append(f);
    }
    return r;
}

QList<TParcelaCartao> TFrmGerarParcelaCartaoLogica::Parcelas(const QString& aNSU) const
{
    // A NULL NSU is compared as empty text, so a card stored without an NSU is found with an empty
    // aNSU.
    Query q(FConexao.DBConexao, QStringLiteral("SELECT CODIGO, DOCUMENTO, VENCIMENTO, VALOR FROM FIN_CARTAO WHERE "
                                               "EMPRESA = :E AND IDVENDA = :V AND COALESCE(CARTAO_NSU, '') = :N "
                                               "AND COALESCE(QUITADO, '') <> 'SIM' ORDER BY PARCELA, CODIGO"));
    q.param(QStringLiteral("E")).setInteger(empresa());
    q.param(QStringLiteral("V")).setInteger(FIDVenda);
    q.param(QStringLiteral("N")).setString(aNSU);
    QList<TParcelaCartao> r;
    for (q.open(); !q.eof(); q.next())
        r.append({q.field(0).asInteger(), q.field(1).asString(), q.field(2).asDateTime().date(), q.field(3).asCurrency()});
    return r;
}

void TFrmGerarParcelaCartaoLogica::AlterarVencimento(int aCodigo, const QDate& aVencimento)
{
    try
    {
        // Under the sale's lock and only while it takes payments, as every write of this dialog.
        TransactionGuard guarda(FConexao.FDTransacao);
        TPagamentosVenda::Exigir(FConexao.DBConexao, FIDVenda);
        // CODIGO is matched together with the sale, so a code from another sale changes nothing.
        Query q(FConexao.DBConexao, QStringLiteral("UPDATE FIN_CARTAO SET VENCIMENTO = :D WHERE CODIGO = :C AND IDVENDA = :V"));
        q.param(QStringLiteral("D")).setDate(TDateTime::fromDate(aVencimento));
        q.param(QStringLiteral("C")).setInteger(aCodigo);
        q.param(QStringLiteral("V")).setInteger(FIDVenda);
        q.execute();
        guarda.commit();
    }
    catch (const TVendaSemPagamentos& e)
    {
        // Only this refusal is caught; other errors reach the caller.
        TSistemaMensagens::Avisar(e.mensagem(), TituloMensagem);
    }
}

bool TFrmGerarParcelaCartaoLogica::Parcelar(bool* focoForma)
{
    if (focoForma)
        *focoForma = false;
    // A second card cannot be split until the first is recorded with Gravar.
    if (FGerouParcelas)
    {
        TSistemaMensagens::Avisar(QStringLiteral("Já foi gerado a parcela para esse cartão\rClique em Gravar para Sair (F5)."));
        return false;
    }
    const auto semForma = [&] {
        TSistemaMensagens::Avisar(QStringLiteral("É necessário informar a forma de pagamento"), TituloMensagem);
        if (focoForma)
            *focoForma = true;
        return false;
    };
    // No method chosen (the combo's blank entry gives 0) is refused before any database read.
    if (IDFormaPagto <= 0)
        return semForma();
    TRecebiveisVenda recebiveis(FConexao);
    const auto prazos = recebiveis.LerPrazos(IDFormaPagto, {QStringLiteral("FPCARTAODEBITO"), QStringLiteral("FPCARTAOCREDITO")});
    const Currency ttNota = FValorReceber.isNegative() ? Currency() : FValorReceber;
    // A negative amount due is clamped to zero and refused. This check comes before the
    // missing-schedule check that follows.
    if (ttNota.isZero())
    {
        TSistemaMensagens::Avisar(QStringLiteral("Não há saldo disponivel para gerar faturas."), TituloMensagem);
        return false;
    }
    const auto venda = recebiveis.LerVenda(FIDVenda);
    if (!prazos || !venda)
        return semForma();
    const TResultadoParcelas parcelas = ::GerarParcelas(ttNota, *prazos, venda->EMISSAO);
    if (!parcelas.ok())
    {
        TSistemaMensagens::Avisar(parcelas.recusa, TituloMensagem);
        return false;
    }
    TDadosCartao cartao;
    cartao.TIPO_CARTAO = FTipo;
    cartao.ESPECIE = Especie();
    cartao.FORMA_PAGTO = IDFormaPagto;
    // An out-of-range index, such as -1 from an empty combo, falls back to the first brand.
    const int indice = (IndiceBandeira >= 0 && IndiceBandeira < FBandeiras.size()) ? IndiceBandeira : 0;
    // With no brands registered, the card is stored with brand 0.
    cartao.CARTAO_BANDEIRA = FBandeiras.isEmpty() ? 0 : FBandeiras[indice].IDFIS;
    cartao.CARTAO_NSU = NSU.trimmed();
    try
    {
        recebiveis.GravarParcelasCartao(*venda, parcelas, cartao);
    }
    catch (const InvalidOperationError& e)
    {
        // The sale takes no payments now, or the card would pay more than its total: nothing
        // written, and the operator reads why.
        TSistemaMensagens::Avisar(e.mensagem(), TituloMensagem);
        return false;
    }
    catch (const std::exception& e)
    {
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao gerar parcelas do cartão"));
        return false;
    }
    // The new card becomes the shown one. Its total is summed from its unsettled rows; for example
    // 33,33 + 33,33 + 33,34 gives 100,00.
    NSUSelecionado = cartao.CARTAO_NSU;
    FValorParcelas = Currency();
    for (const TParcelaCartao& p : Parcelas(NSUSelecionado))
        FValorParcelas += p.VALOR;
    FGerouParcelas = FValorParcelas > Currency();
    return true;
}

void TFrmGerarParcelaCartaoLogica::LerTotais()
{
    const TRecebiveisVenda recebiveis(FConexao);
    FValorDebito = recebiveis.TotalCartao(FIDVenda, QStringLiteral("CARTAO DEBITO"));
    FValorCredito = recebiveis.TotalCartao(FIDVenda, QStringLiteral("CARTAO CREDITO"));
}

bool TFrmGerarParcelaCartaoLogica::Gravar()
{
    // Any card row of the sale allows recording, not only one generated in this session.
    if (TRecebiveisVenda(FConexao).ContarCartao(FIDVenda) == 0)
    {
        TSistemaMensagens::Avisar(QStringLiteral("Não há parcelas geradas."), TituloMensagem);
        return false;
    }
    LerTotais();
    const int indice = (IndiceBandeira >= 0 && IndiceBandeira < FBandeiras.size()) ? IndiceBandeira : 0;
    // With no brands registered, the brand outputs keep their previous values.
    if (!FBandeiras.isEmpty())
    {
        FIDBandeiraCad = FBandeiras[indice].ID;
        FBandeiraNome = FBandeiras[indice].BANDEIRA;
        FBandeiraCartao = FBandeiras[indice].IDFIS;
        FBandeiraCNPJ = FBandeiras[indice].CNPJ;
    }
    // The NSU reported is the card shown in the grids, not the text in the NSU box.
    FNumeroNSU = NSUSelecionado;
    FGerouParcelas = false;
    return true;
}

bool TFrmGerarParcelaCartaoLogica::Sair()
{
    if (FGerouParcelas)
    {
        TSistemaMensagens::Avisar(QStringLiteral("Clique em Gravar para Sair (F5)."), TituloMensagem);
        return false;
    }
    // Leaving writes nothing: the sale keeps its payment method (an imported order's too) and its
    // card data as they were.
    LerTotais();
    return true;
}

void TFrmGerarParcelaCartaoLogica::ExcluirParcelas()
{
    if (TRecebiveisVenda(FConexao).ContarCartao(FIDVenda) == 0)
    {
        TSistemaMensagens::Avisar(QStringLiteral("não há dados para excluir"));
        return;
    }
    if (!TSistemaMensagens::Confirmar(QStringLiteral("Tem certeza de que deseja excluir parcelas?"),
                                      QStringLiteral("Confirmação")))
        return;
    try
    {
        // The card shown (its NSU's rows) only: the sale's other cards stay.
        TRecebiveisVenda(FConexao).ExcluirCartaoNSU(FIDVenda, NSUSelecionado);
    }
    catch (const InvalidOperationError& e)
    {
        // A row the office settled: the operator is told why nothing was deleted.
        TSistemaMensagens::Avisar(e.mensagem());
        return;
    }
    catch (const std::exception& e)
    {
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao excluir parcelas do cartão"));
        return;
    }
    // A deletion also allows Parcelar again. The first remaining card is then shown, or none when
    // no card is left.
    FGerouParcelas = false;
    const QList<TFaturaCartao> faturas = Faturas();
    NSUSelecionado = faturas.isEmpty() ? QString() : faturas.first().nsu;
    LerTotais();
}
