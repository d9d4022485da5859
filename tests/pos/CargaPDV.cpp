// Load and interruption driver of the cash-register postings; built with the tests, never
// installed. Runs as user <usuario> on terminal <terminal> of company 1 (both must exist):
//
//     zavo_pdv_carga <database> abrir <usuario> <terminal> <cofre|banco> <origem> <valor>
//         Opens the operator's shift with that opening balance taken from the safe or bank
//         account <origem>, and posts into it the operator's sales whose money waited for a
//         register, as the opening does. Prints "ABERTO <id>", or "RECUSADO <message>".
//     zavo_pdv_carga <database> sangria|suprimento <usuario> <terminal> <cofre|banco> <id> <valor>
//         One withdrawal to (or supply from) the safe or account <id> on the operator's open
//         register. Prints "SANGRIA <valor>" / "SUPRIMENTO <valor>", or "RECUSADO <message>".
//     zavo_pdv_carga <database> fechar <usuario> <terminal>
//         Closes the operator's open register as its closing dialog does, the computed balance
//         counted. Prints "FECHADO <id>", or "RECUSADO <message>".
//     zavo_pdv_carga <database> movimentos <usuario> <terminal> <cofre> <conta> <n> [--semente s]
//         n withdrawals and supplies of 1 to 20 reais, to or from the safe or the account at
//         random. Prints "<SANGRIA|SUPRIMENTO> <COFRE|BANCO> <valor>" for each one recorded.
//
//     zavo_pdv_carga <database> venda <usuario> <terminal> <referencia> <qtde> [cancelar]
//         Starts the terminal's sale through the sale screen's logic with no window (a pending
//         sale is restored), prints "VENDA <id> <items>", adds one item of the product with that
//         quantity ("ITEM <id> <item> <qtde>" or "RECUSADO <message>") and, with "cancelar",
//         cancels the sale ("CANCELADA <id>").
//     zavo_pdv_carga <database> vendas <usuario> <terminal> <referencia> <n> [--semente s]
//         n operations on the product at random: mostly an item of 1 to 3 units, sometimes the
//         removal of an item or the cancel of the sale. Prints "ITEM <id> <item> <qtde>",
//         "REMOVIDO <id> <item>", "CANCELADA <id>" for each one committed, "RECUSADO" for a refusal.
//     zavo_pdv_carga <database> ultimas <usuario> <terminal> <referencia> <n>
//         n attempts to sell one unit of the product, each printed as "vendas" does.
//     zavo_pdv_carga <database> importar <usuario> <terminal> <pedido> [--restaurar]
//         Imports sales order <pedido> into a new sale as F12 does (a pending sale of the terminal
//         discarded: "Não" to restoring it; with --restaurar, "Sim": restored, nothing imported).
//         Prints "IMPORTADO <sale> <items>", or "RECUSADO <sale> <message>" (sale 0 when none
//         was started).
//     zavo_pdv_carga <database> f12 <usuario> <terminal>
//         The orders F12's search lists (its filter as the sale screen sets it). Prints
//         "LISTADOS <pedido,pedido,...>" (nothing after the blank for none).
//     zavo_pdv_carga <database> pedido <usuario> <terminal> <pedido> adicionar <referencia>
//     zavo_pdv_carga <database> pedido <usuario> <terminal> <pedido> excluir <item>
//         One more of the product with that reference in the sales order (a new item or one
//         more of the item holding it), or item <item> deleted, as the order editor does it.
//         Prints "ADICIONADO <referencia>" / "EXCLUIDO <item>", or "RECUSADO <message>".
//     zavo_pdv_carga <database> pedido <usuario> <terminal> <pedido> desconto <item> <desconto>
//     zavo_pdv_carga <database> pedido <usuario> <terminal> <pedido> recalcular
//         The editor opened (checkpoint "pedido.aberto" once it has read the items), then the
//         item's discount typed in its grid row, its quantity as the grid shows it, or
//         "Recalcular" answered yes. Prints "ALTERADO <item>" / "RECALCULADO", or "RECUSADO <message>".
//     zavo_pdv_carga <database> pedidos <usuario> <terminal> <pedido> <n> <ref,ref,...> [--excluir] [--semente s]
//         n additions of one of the references at random; with --excluir every third step
//         deletes the item of a reference instead. Prints one line per step as above.
//     zavo_pdv_carga <database> parcelas <usuario> <terminal> <venda> <valor>
//         The store-credit instalments of that amount for the sale's customer and method, as
//         the "Gerar Parcelas" dialog makes them. Prints "PARCELAS <venda> <total>".
//         A set refused (the sale's payments other than cash would pass its total, a lock held
//         past the wait) prints "PARCELAS <venda> 0,00 RECUSADO <message>".
//     zavo_pdv_carga <database> cheque <usuario> <terminal> <venda> <valor>
//         One cheque of that amount typed in the cheque dialog (checkpoint
//         "pagamento.cheque.gravado" before its commit). Prints "CHEQUE <venda> <total of the
//         sale's cheques>", or "RECUSADO <message>".
//     zavo_pdv_carga <database> cliente <usuario> <terminal> <venda> <cliente>
//         The customer typed in the "Gerar Parcelas" dialog once the instalments exist (the sale
//         and its titles rewritten together). Prints "CLIENTE <venda> <cliente>", or
//         "RECUSADO <message>".
//     zavo_pdv_carga <database> excluir-cartao <usuario> <terminal> <venda>
//         "Excluir parcelas" of the card dialog, answered yes. Prints "EXCLUIDAS <venda>", or
//         "RECUSADO <message>".
//     zavo_pdv_carga <database> nfce <usuario> <terminal> <venda[,venda...]> <ca.pem>
//         Issues the sales' NFC-e through the real service (CargaNFCe.cpp).
//     zavo_pdv_carga <database> resolver <usuario> <terminal> <venda> <ca.pem>
//         The sale's NFC-e settled with the authority before the sale is given up (CargaNFCe.cpp).
//     zavo_pdv_carga <database> numerar <usuario> <terminal> <venda[,venda...]>
//         Each sale (open, without a number) numbered by the sale screen's own numbering
//         (TFrmPDVLogica::NumerarVenda), one after the other as fast as it goes. Prints
//         "NUMERO <venda> <numero>", or "FALHA <venda> <message>".
//     zavo_pdv_carga <database> postar <usuario> <terminal> <venda>
//         The final transaction of the concluded sale: its payments posted to its shift (and PIX
//         to account 1) in one transaction. Prints "POSTADO <venda>", or "JA_POSTADO <venda>" when it already was.
//     zavo_pdv_carga <database> concluir <usuario> <terminal> <referencia> <n> [--itens k] [--misto] [--semente s] [--nfce] [--nao]
//         n whole sales through the sale screen's logic: F3 (a pending sale restored; with --nao,
//         "Não" to restoring it: discarded and a new sale started), k units of
//         the product (1 to 3 at random without --itens), F5 paid at random in cash (with change),
//         debit, credit, store credit, cheque and PIX (--misto: every kind, PIX always); the
//         terminal's setting decides between the scripted NFC-e service and the non-fiscal receipt.
//         --nfce: the real NFC-e service instead, on the data root's services table and CA file
//         as the program sets it up, each sale paid in cash, exactly. Prints "CONCLUIDA <venda>
//         <numero> <total>" or "PENDENTE <venda> <message>" (--itens 0 concludes a restored sale
//         as it stands). --entrada <forma> <cliente>: each sale paid whole on store credit of that
//         method for that customer through the "Gerar Parcelas" dialog's logic (a method due on
//         the sale's date gives the down payment, paid in cash).
//
// <database> and --parar-em <step> as DriverCarga.h says; --agora <ISO date and time> fixes the
// program's clock there (the tests' shop lives on its own clock). Steps: "abertura.caixa" (the shift
// written), "abertura.origem" (and the origin's movement and balance), "abertura.movimento" (and
// the opening movement, not committed); "sangria.caixa", "sangria.destino", "suprimento.origem",
// "suprimento.caixa"; the sale's "venda.item.estoque", "venda.item.inserido", "cancelamento.item",
// "venda.cancelamento.excluida" and the stock service's; "pedido.item" (an order's item written),
// "pedido.totais" (and the order's totals computed, not committed); the import's (one
// transaction) "importacao.vinculo" (the order linked, no item written), "importacao.item" (an
// item written, not committed) and "importacao.itens" (the whole order committed);
// "pagamento.parcela.gravada" (an instalment row written, not committed),
// "pagamento.cliente.titulos" (the sale and its titles given the new customer, not committed),
// "pagamento.cartao.excluida" (the card rows deleted, not committed); the conclusion's
// "pdv.numero", "pdv.pagamento", "pdv.nfce", "pdv.cupom", "pdv.postagem.linha",
// "pdv.postagem.banco", "pdv.final.antes_commit" and "pdv.final.commit". Questions are answered
// Yes.
// Exit code 0 when the work ran, 1 on a failure, 2 on bad arguments.

#include <cstdio>
#include <random>

#include <QCoreApplication>
#include <QStringList>

#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TdmConexao.h"
#include "platform/ui/MessagePresenter.h"
#include "pos/caixa/TMovimentoCaixaLogica.h"
#include "pos/caixa/TfrmAberturaCaixaLogica.h"
#include "pos/pagamento/TFrmGeraParcelasPDVLogica.h"
#include "pos/pagamento/TFrmReceberChequePDVLogica.h"
#include "pos/pagamento/TFrmGerarParcelaCartaoLogica.h"
#include "pos/pagamento/TRecebiveisVenda.h"
#include "pos/pedidos/TFrmCadPedidoVendaLogica.h"
#include "pos/venda/TConclusaoVenda.h"
#include "pos/venda/TFrmPDVLogica.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Clock.h"
#include "pos/TModuloPDV.h"
#include "fiscal/danfe/FabricaDANFCe.h"
#include "fiscal/nfce/TNFCeService.h"
#include "tests/support/PresenterSim.h"
#include "tests/support/ServicoNFCeFalso.h"
#include "tests/pos/CargaNFCe.h"
#include "tests/support/DriverCarga.h"
#include "tests/support/FechamentoCaixa.h"

namespace {

using TTipo = ConsultasCaixa::TTipoCaixaBanco;

TTipo tipo(const QString& texto)
{
    return texto == u"banco" ? TTipo::Banco : TTipo::Cofre;
}

int abrir(PresenterSim& tela, TTipo origem, int id, const QString& valor)
{
    TfrmAberturaCaixaLogica logica(*dmConexao);
    logica.AoCriar();
    logica.CarregarCaixasAbertos();
    logica.SelecionarTipo(origem);
    logica.OrigemID = id;
    logica.SaldoInicialTexto = valor;
    if (logica.AbrirCaixa())
        DriverCarga::linha(QStringLiteral("ABERTO %1").arg(logica.IDCaixa()));
    else
        DriverCarga::linha(QStringLiteral("RECUSADO ") + tela.ultimo);
    return 0;
}

int fechar(PresenterSim& tela)
{
    if (const int caixa = FecharCaixaDoOperador(*dmConexao)) {
        DriverCarga::linha(QStringLiteral("FECHADO %1").arg(caixa));
        return 0;
    }
    DriverCarga::linha(QStringLiteral("RECUSADO ") + tela.ultimo);
    return 1;
}

// One withdrawal or supply; false when refused (the refusal printed unless `calado`).
bool movimentar(PresenterSim& tela, TMovimentoCaixaLogica::TOperacao operacao, TTipo lado, int id, Currency valor,
                bool calado = false)
{
    TMovimentoCaixaLogica logica(*dmConexao, operacao);
    logica.AoCriar();
    if (!logica.CarregarOperador()) {
        DriverCarga::linha(QStringLiteral("RECUSADO ") + tela.ultimo);
        return false;
    }
    logica.SelecionarTipo(lado);
    logica.CaixaBancoID = id;
    const bool ok = operacao == TMovimentoCaixaLogica::TOperacao::Sangria ? logica.RegistrarSangria(valor)
                                                                         : logica.RegistrarSuprimento(valor);
    if (!ok && !calado)
        DriverCarga::linha(QStringLiteral("RECUSADO ") + tela.ultimo);
    return ok;
}

// One item of the product; its line, or "RECUSADO".
bool venderItem(PresenterSim& tela, TFrmPDVLogica& pdv, const QString& referencia, const QString& qtde)
{
    tela.ultimo.clear();
    pdv.AlterarTexto(qtde);
    pdv.InformarQuantidade();
    pdv.AlterarTexto(referencia);
    if (pdv.AdicionarItem()) {
        DriverCarga::linha(QStringLiteral("ITEM %1 %2 %3").arg(pdv.VendaID()).arg(pdv.FItemID).arg(qtde));
        return true;
    }
    DriverCarga::linha(QStringLiteral("RECUSADO ") + tela.ultimo);
    return false;
}

int vender(PresenterSim& tela, const QStringList& args)
{
    TFrmPDVLogica pdv(*dmConexao);
    pdv.AoExibir();
    pdv.NovaVenda();
    if (!pdv.FVendaIniciada) {
        DriverCarga::linha(QStringLiteral("RECUSADO ") + tela.ultimo);
        return 1;
    }
    DriverCarga::linha(QStringLiteral("VENDA %1 %2").arg(pdv.VendaID()).arg(pdv.FItemID));
    venderItem(tela, pdv, args.at(4), args.at(5));
    if (args.value(6) == u"cancelar") {
        const int venda = pdv.VendaID();
        if (!pdv.CancelarVenda())
            return 1;
        DriverCarga::linha(QStringLiteral("CANCELADA %1").arg(venda));
    }
    return 0;
}

int vendas(PresenterSim& tela, const QStringList& args)
{
    TFrmPDVLogica pdv(*dmConexao);
    pdv.AoExibir();
    std::mt19937 aleatorio(static_cast<unsigned>(DriverCarga::opcao(args, QStringLiteral("--semente")).toInt()));
    const int n = args.at(5).toInt();
    int removido = 0;
    pdv.Dialogos.NumeroItem = [&removido] { return removido; };
    for (int i = 0; i < n; ++i) {
        if (!pdv.FVendaIniciada)
            pdv.NovaVenda();
        if (!pdv.FVendaIniciada)
            return 1;
        const unsigned sorte = aleatorio() % 10;
        const int venda = pdv.VendaID();
        if (sorte < 7 || pdv.FItemID == 0) {
            venderItem(tela, pdv, args.at(4), QString::number(1 + aleatorio() % 3));
        } else if (sorte < 9) {
            removido = 1 + static_cast<int>(aleatorio() % static_cast<unsigned>(pdv.FItemID));
            if (pdv.ExcluirItem())
                DriverCarga::linha(QStringLiteral("REMOVIDO %1 %2").arg(venda).arg(removido));
            else
                DriverCarga::linha(QStringLiteral("RECUSADO ") + tela.ultimo);
        } else if (pdv.CancelarVenda()) {
            DriverCarga::linha(QStringLiteral("CANCELADA %1").arg(venda));
        } else {
            DriverCarga::linha(QStringLiteral("RECUSADO ") + tela.ultimo);
        }
    }
    return 0;
}

// A payment of `total` spread at random over the kinds: cash alone with change, one card, cash
// and PIX, credit with store credit and cheque, or all six.
TFrmPDVLogica::TPagamento pagamentoAleatorio(std::mt19937& aleatorio, Currency total, bool misto)
{
    TFrmPDVLogica::TPagamento p;
    const qint64 centavos = total.arredondarABNT(2).raw() / 100;
    const auto parte = [&aleatorio](qint64 resto) {
        return resto <= 0 ? qint64(0) : static_cast<qint64>(aleatorio() % static_cast<unsigned>(resto + 1));
    };
    const auto reais = [](qint64 c) { return Currency::fromRaw(c * 100); };
    qint64 k[6] = {0, 0, 0, 0, 0, 0}; // cash, debit, credit, store credit, cheque, PIX
    switch (misto ? 4 : aleatorio() % 5) {
    case 0:
        k[0] = centavos;
        break;
    case 1:
        k[1 + aleatorio() % 2] = centavos;
        break;
    case 2:
        k[0] = parte(centavos);
        k[5] = centavos - k[0];
        break;
    case 3:
        k[2] = parte(centavos);
        k[3] = parte(centavos - k[2]);
        k[4] = centavos - k[2] - k[3];
        break;
    default: {
        qint64 resto = centavos;
        for (int i = 0; i < 5; ++i) {
            k[i] = parte(resto / 2);
            resto -= k[i];
        }
        k[5] = resto;
    }
    }
    const qint64 troco = k[0] > 0 ? static_cast<qint64>(aleatorio() % 2001) : 0;
    p.Dinheiro = reais(k[0] + troco);
    p.Troco = reais(troco);
    p.Debito = reais(k[1]);
    p.Credito = reais(k[2]);
    p.Parcelas = reais(k[3]);
    p.Cheque = reais(k[4]);
    p.PIX = reais(k[5]);
    p.Recebido = p.Dinheiro + p.Debito + p.Credito + p.Parcelas + p.Cheque + p.PIX;
    return p;
}

int concluir(PresenterSim& tela, const QStringList& args)
{
    const bool real = args.contains(QStringLiteral("--nfce"));
    if (real)
        TModuloPDV::DefinirFabricaDANFCe(CriarDANFCePDV);
    TFrmPDVLogica pdv(*dmConexao);
    ServicoNFCeFalso falso(*dmConexao);
    ServicosPDV::TTelaVenda telaVenda;
    telaVenda.ReabrirTabela = [&pdv] { pdv.ReabrirTabela(); };
    telaVenda.NumeroNFCe = [&pdv] { return pdv.mNumeroNFCe; };
    telaVenda.DefinirNumeroNFCe = [&pdv](int n) { pdv.mNumeroNFCe = n; };
    TNFCeService nfce(pdv.Modulo(), telaVenda);
    pdv.ServicoNFCe = real ? static_cast<IServicoNFCe*>(&nfce) : &falso;
    pdv.AoExibir();
    std::mt19937 aleatorio(static_cast<unsigned>(DriverCarga::opcao(args, QStringLiteral("--semente")).toInt()));
    const QString itens = DriverCarga::opcao(args, QStringLiteral("--itens"));
    const bool misto = args.contains(QStringLiteral("--misto"));
    const int entrada = args.indexOf(QStringLiteral("--entrada"));
    const int formaEntrada = entrada > 0 ? args.value(entrada + 1).toInt() : 0;
    const int clienteEntrada = entrada > 0 ? args.value(entrada + 2).toInt() : 0;
    pdv.Dialogos.Pagamento = [&pdv, &aleatorio, misto, real, formaEntrada,
                              clienteEntrada](int idVenda) -> std::optional<TFrmPDVLogica::TPagamento> {
        const Currency total = pdv.Modulo().QryVenda->field(QStringLiteral("TOTAL_NF")).asCurrency().arredondarABNT(2);
        if (formaEntrada > 0) {
            // The instalments as the dialog writes them; a set left by an earlier run stays.
            TFrmGeraParcelasPDVLogica parcelas(*dmConexao);
            parcelas.FValorReceber = total;
            parcelas.FIDVenda = idVenda;
            parcelas.AoExibir();
            parcelas.DefinirCliente(clienteEntrada);
            parcelas.DefinirFormaPagto(formaEntrada);
            parcelas.GerarParcelas();
            if (!parcelas.Gravar())
                return std::nullopt;
            TFrmPDVLogica::TPagamento p;
            p.Parcelas = p.Recebido = total;
            return p;
        }
        if (!real)
            return pagamentoAleatorio(aleatorio, total, misto);
        TFrmPDVLogica::TPagamento p;
        p.Dinheiro = total;
        p.Recebido = total;
        return p;
    };
    const int n = args.at(5).toInt();
    for (int i = 0; i < n; ++i) {
        tela.ultimo.clear();
        pdv.NovaVenda();
        if (!pdv.FVendaIniciada) {
            DriverCarga::linha(QStringLiteral("RECUSADO ") + tela.ultimo);
            return 1;
        }
        const int venda = pdv.VendaID();
        const int k = itens.isEmpty() ? 1 + static_cast<int>(aleatorio() % 3) : itens.toInt();
        for (int j = 0; j < k; ++j) {
            pdv.AlterarTexto(args.at(4));
            if (!pdv.AdicionarItem()) {
                DriverCarga::linha(QStringLiteral("RECUSADO ") + tela.ultimo);
                return 1;
            }
        }
        const QString total = pdv.Modulo().QryVenda->field(QStringLiteral("TOTAL_NF")).asCurrency().toText(2);
        if (pdv.ConcluirVenda()) {
            Query q(dmConexao->DBConexao, QStringLiteral("SELECT NUMERO_NOTAFISCAL FROM VENDAS WHERE CODIGO = :V"));
            q.param(QStringLiteral("V")).setInteger(venda);
            q.open();
            DriverCarga::linha(QStringLiteral("CONCLUIDA %1 %2 %3").arg(venda).arg(q.field(0).asInteger()).arg(total));
        } else {
            DriverCarga::linha(QStringLiteral("PENDENTE %1 ").arg(venda) + tela.ultimo);
        }
    }
    return 0;
}

// One step on order APedido, as the editor opened for a change does it; false when refused.
bool editarPedido(PresenterSim& tela, int APedido, bool AExcluir, const QString& AReferencia)
{
    TFrmCadPedidoVendaLogica logica(*dmConexao);
    bool ok = logica.AbrirPedido(APedido, TFrmCadPedidoVendaLogica::TModo::Alterar);
    if (ok && AExcluir) {
        int item = 0;
        for (const auto& i : logica.Itens())
            if (i.REFERENCIA == AReferencia)
                item = i.ITEM;
        ok = item > 0 && logica.ExcluirItem(item);
        if (ok)
            DriverCarga::linha(QStringLiteral("EXCLUIDO %1").arg(item));
        else if (item == 0)
            tela.ultimo = QStringLiteral("sem item ") + AReferencia;
    } else if (ok) {
        TFrmCadPedidoVendaLogica::TProdutoPesquisa produto;
        for (const auto& p : logica.PesquisarProduto(AReferencia))
            if (p.REFERENCIA == AReferencia)
                produto = p;
        ok = logica.AdicionarItem(produto);
        if (ok)
            DriverCarga::linha(QStringLiteral("ADICIONADO ") + AReferencia);
    }
    if (!ok)
        DriverCarga::linha(QStringLiteral("RECUSADO ") + tela.ultimo);
    return ok;
}

// F12 with the order chosen in the search.
int importar(PresenterSim& tela, int APedido)
{
    TFrmPDVLogica pdv(*dmConexao);
    pdv.AoExibir();
    pdv.Dialogos.PedidoProcurar = [APedido] { return APedido; };
    tela.ultimo.clear();
    const bool ok = pdv.ImportarPedido();
    if (ok)
        DriverCarga::linha(QStringLiteral("IMPORTADO %1 %2").arg(pdv.VendaID()).arg(pdv.FItemID));
    else
        DriverCarga::linha(QStringLiteral("RECUSADO %1 ").arg(pdv.VendaID()) + tela.ultimo);
    return 0;
}

// The grid's discount of item AItem, or "Recalcular" (AItem 0), on the editor opened before.
bool alterarPedido(PresenterSim& tela, int APedido, int AItem, Currency ADesconto)
{
    TFrmCadPedidoVendaLogica logica(*dmConexao);
    bool ok = logica.AbrirPedido(APedido, TFrmCadPedidoVendaLogica::TModo::Alterar);
    Checkpoint::reach(QStringLiteral("pedido.aberto"));
    if (ok && AItem > 0) {
        Currency qtde;
        for (const auto& i : logica.Itens())
            if (i.ITEM == AItem)
                qtde = i.QTDE;
        ok = logica.AlterarItem(AItem, qtde, ADesconto);
    } else if (ok) {
        ok = logica.Recalcular();
    }
    DriverCarga::linha(!ok ? QStringLiteral("RECUSADO ") + tela.ultimo
                       : AItem > 0 ? QStringLiteral("ALTERADO %1").arg(AItem)
                                   : QStringLiteral("RECALCULADO"));
    return ok;
}

// "excluir <item>" names the item; the step above deletes by reference.
bool excluirItem(PresenterSim& tela, int APedido, int AItem)
{
    TFrmCadPedidoVendaLogica logica(*dmConexao);
    const bool ok = logica.AbrirPedido(APedido, TFrmCadPedidoVendaLogica::TModo::Alterar) && logica.ExcluirItem(AItem);
    DriverCarga::linha(ok ? QStringLiteral("EXCLUIDO %1").arg(AItem) : QStringLiteral("RECUSADO ") + tela.ultimo);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString modo = args.value(1);
    const bool valido = (modo == u"abrir" || modo == u"sangria" || modo == u"suprimento") ? args.size() >= 7
                        : modo == u"movimentos"                                            ? args.size() >= 8
                        : modo == u"venda" || modo == u"vendas" || modo == u"ultimas"      ? args.size() >= 6
                        : modo == u"pedido" || modo == u"pedidos"                            ? args.size() >= 6
                        : modo == u"importar"                                                ? args.size() >= 5
                        : modo == u"fechar" || modo == u"f12"                                ? args.size() >= 4
                        : modo == u"parcelas" || modo == u"cliente" || modo == u"cheque" ? args.size() >= 6
                        : modo == u"excluir-cartao"                                        ? args.size() >= 5
                        : modo == u"nfce" || modo == u"resolver"                           ? args.size() >= 6
                        : modo == u"postar" || modo == u"numerar"                          ? args.size() >= 5
                        : modo == u"concluir"                                              ? args.size() >= 6
                                                                                           : false;
    if (!valido) {
        std::fputs("uso: zavo_pdv_carga <banco> abrir|sangria|suprimento <usuario> <terminal> <cofre|banco> <id> <valor>\n"
                   "     zavo_pdv_carga <banco> fechar <usuario> <terminal>\n"
                   "     zavo_pdv_carga <banco> movimentos <usuario> <terminal> <cofre> <conta> <n> [--semente s]\n"
                   "     zavo_pdv_carga <banco> venda <usuario> <terminal> <referencia> <qtde> [cancelar]\n"
                   "     zavo_pdv_carga <banco> vendas|ultimas <usuario> <terminal> <referencia> <n> [--semente s]\n"
                   "     zavo_pdv_carga <banco> importar <usuario> <terminal> <pedido>\n"
                   "     zavo_pdv_carga <banco> f12 <usuario> <terminal>\n"
                   "     zavo_pdv_carga <banco> pedido <usuario> <terminal> <pedido> adicionar <referencia>|excluir <item>\n"
                   "     zavo_pdv_carga <banco> pedidos <usuario> <terminal> <pedido> <n> <ref,...> [--excluir] [--semente s]\n"
                   "     zavo_pdv_carga <banco> parcelas|cheque <usuario> <terminal> <venda> <valor>\n"
                   "     zavo_pdv_carga <banco> cliente <usuario> <terminal> <venda> <cliente>\n"
                   "     zavo_pdv_carga <banco> excluir-cartao <usuario> <terminal> <venda>\n"
                   "     zavo_pdv_carga <banco> nfce <usuario> <terminal> <venda[,venda...]> <ca.pem>\n"
                   "     zavo_pdv_carga <banco> resolver <usuario> <terminal> <venda> <ca.pem>\n"
                   "     zavo_pdv_carga <banco> numerar <usuario> <terminal> <venda[,venda...]>\n"
                   "     zavo_pdv_carga <banco> postar <usuario> <terminal> <venda>\n"
                   "     zavo_pdv_carga <banco> concluir <usuario> <terminal> <referencia> <n> [--itens k] [--misto] [--semente s] [--nfce] [--nao] [--entrada forma cliente]\n",
                   stderr);
        return 2;
    }
    const QString agora = DriverCarga::opcao(args, QStringLiteral("--agora"));
    if (!agora.isEmpty()) {
        const QDateTime instante = QDateTime::fromString(agora, Qt::ISODate);
        Clock::setSource([instante] { return instante; });
    }
    return DriverCarga::executar(args, [&args, &modo] {
        PresenterSim tela;
        // "importar" discards a pending sale, as it always did, unless --restaurar.
        if (args.contains(QStringLiteral("--nao")) || (modo == u"importar" && !args.contains(QStringLiteral("--restaurar"))))
            tela.naoPara = QStringLiteral("Deseja restaurar?");
        MessagePresenter* anterior = MessagePresenter::install(&tela);
        TSessaoUsuario usuario;
        TSessaoEmpresa empresa;
        empresa.DefinirEmpresaAtiva(1);
        empresa.DefinirTerminalAtivo(args.at(3));
        usuario.IniciarSessao(args.at(2).toInt(), QStringLiteral("OPERADOR %1").arg(args.at(2)), QString());
        int resultado = 0;
        if (modo == u"venda") {
            resultado = vender(tela, args);
        } else if (modo == u"numerar") {
            for (const QString& texto : args.at(4).split(u',')) {
                try {
                    const int numero = TFrmPDVLogica::NumerarVenda(*dmConexao, 1, texto.toInt());
                    DriverCarga::linha(QStringLiteral("NUMERO %1 %2").arg(texto).arg(numero));
                } catch (const std::exception& e) {
                    DriverCarga::linha(QStringLiteral("FALHA %1 ").arg(texto) + TClassificacaoErro::Mensagem(e));
                    resultado = 1;
                }
            }
        } else if (modo == u"concluir") {
            resultado = concluir(tela, args);
        } else if (modo == u"vendas") {
            resultado = vendas(tela, args);
        } else if (modo == u"ultimas") {
            TFrmPDVLogica pdv(*dmConexao);
            pdv.AoExibir();
            pdv.NovaVenda();
            for (int i = 0; i < args.at(5).toInt() && pdv.FVendaIniciada; ++i)
                venderItem(tela, pdv, args.at(4), QStringLiteral("1"));
        } else if (modo == u"fechar") {
            resultado = fechar(tela);
        } else if (modo == u"abrir") {
            resultado = abrir(tela, tipo(args.at(4)), args.at(5).toInt(), args.at(6));
        } else if (modo == u"movimentos") {
            const int cofre = args.at(4).toInt();
            const int conta = args.at(5).toInt();
            const int n = args.at(6).toInt();
            std::mt19937 aleatorio(static_cast<unsigned>(DriverCarga::opcao(args, QStringLiteral("--semente")).toInt()));
            for (int i = 0; i < n; ++i) {
                const bool sangria = aleatorio() % 2 == 0;
                const bool banco = aleatorio() % 2 == 0;
                const Currency valor(static_cast<int>(1 + aleatorio() % 20));
                const auto operacao = sangria ? TMovimentoCaixaLogica::TOperacao::Sangria
                                              : TMovimentoCaixaLogica::TOperacao::Suprimento;
                if (movimentar(tela, operacao, banco ? TTipo::Banco : TTipo::Cofre, banco ? conta : cofre, valor, true))
                    DriverCarga::linha(QStringLiteral("%1 %2 %3")
                                           .arg(sangria ? QStringLiteral("SANGRIA") : QStringLiteral("SUPRIMENTO"),
                                                banco ? QStringLiteral("BANCO") : QStringLiteral("COFRE"),
                                                QString::number(valor.inteiro())));
            }
        } else if (modo == u"parcelas") {
            TFrmGeraParcelasPDVLogica parcelas(*dmConexao);
            parcelas.FIDVenda = args.at(4).toInt();
            parcelas.FValorReceber = Currency::fromText(args.at(5));
            parcelas.AoExibir();
            parcelas.GerarParcelas();
            QString linha = QStringLiteral("PARCELAS %1 %2").arg(parcelas.FIDVenda).arg(parcelas.FValorParcelas.toText(2));
            if (parcelas.FValorParcelas == Currency() && !tela.ultimo.isEmpty())
                linha += QStringLiteral(" RECUSADO ") + tela.ultimo;
            DriverCarga::linha(linha);
        } else if (modo == u"cheque") {
            TFrmReceberChequePDVLogica cheques(*dmConexao);
            cheques.FIDVenda = args.at(4).toInt();
            cheques.FValorReceber = Currency::fromText(args.at(5));
            cheques.AoExibir();
            TChequeDigitado cheque;
            cheque.CHQ_BANCO = QStringLiteral("001");
            cheque.DOCUMENTO = QStringLiteral("000123");
            cheque.VALOR = Currency::fromText(args.at(5));
            if (cheques.AdicionarCheque(cheque))
                DriverCarga::linha(QStringLiteral("CHEQUE %1 %2").arg(cheques.FIDVenda).arg(cheques.FValorCheques.toText(2)));
            else
                DriverCarga::linha(QStringLiteral("RECUSADO ") + tela.ultimo);
        } else if (modo == u"cliente") {
            TFrmGeraParcelasPDVLogica parcelas(*dmConexao);
            parcelas.FIDVenda = args.at(4).toInt();
            parcelas.AoExibir();
            if (parcelas.DefinirCliente(args.at(5).toInt()))
                DriverCarga::linha(QStringLiteral("CLIENTE %1 %2").arg(parcelas.FIDVenda).arg(parcelas.mIDCliente));
            else
                DriverCarga::linha(QStringLiteral("RECUSADO ") + tela.ultimo);
        } else if (modo == u"excluir-cartao") {
            TFrmGerarParcelaCartaoLogica cartao(*dmConexao);
            cartao.FIDVenda = args.at(4).toInt();
            cartao.FTipo = QStringLiteral("CREDITO");
            cartao.AoExibir();
            // Every card row of the sale, settled or not: the office settling one meanwhile takes
            // it out of the dialog's count, never off the table.
            const auto linhas = [&cartao] {
                Query q(dmConexao->DBConexao, QStringLiteral("SELECT COUNT(*) FROM FIN_CARTAO WHERE IDVENDA = :V"));
                q.param(QStringLiteral("V")).setInteger(cartao.FIDVenda);
                q.open();
                return q.field(0).asInteger();
            };
            const int antes = linhas();
            cartao.ExcluirParcelas();
            if (linhas() < antes)
                DriverCarga::linha(QStringLiteral("EXCLUIDAS %1").arg(cartao.FIDVenda));
            else
                DriverCarga::linha(QStringLiteral("RECUSADO ") + tela.ultimo);
        } else if (modo == u"nfce") {
            resultado = CargaNFCe::Concluir(args);
        } else if (modo == u"resolver") {
            resultado = CargaNFCe::Resolver(args);
        } else if (modo == u"postar") {
            TConclusaoVenda conclusao(*dmConexao);
            conclusao.Registro.FNaturezaFiscal = QStringLiteral("NFCE");
            conclusao.Registro.FTipoVendaFiscal = true;
            conclusao.Registro.FUsuario.ID = args.at(2).toInt();
            conclusao.Registro.FParametros.Empresa.IDBancoPIX = 1;
            const int venda = args.at(4).toInt();
            const bool postou = conclusao.Finalizar(venda, 0) == TConclusaoVenda::TFinal::Concluida;
            DriverCarga::linha(QStringLiteral("%1 %2").arg(postou ? QStringLiteral("POSTADO") : QStringLiteral("JA_POSTADO")).arg(venda));
        } else if (modo == u"importar") {
            resultado = importar(tela, args.at(4).toInt());
        } else if (modo == u"f12") {
            Query q(dmConexao->DBConexao, QStringLiteral("SELECT CODIGO FROM VIEW_PEDIDOSVENDAS WHERE ") +
                                              TFrmPDVLogica::ConfigPedidoProcurar().Filtro + QStringLiteral(" ORDER BY CODIGO"));
            QStringList pedidos;
            for (q.open(); !q.eof(); q.next())
                pedidos << q.field(0).asString();
            DriverCarga::linha(QStringLiteral("LISTADOS ") + pedidos.join(u','));
        } else if (modo == u"pedido") {
            const int pedido = args.at(4).toInt();
            const QString passo = args.at(5);
            const bool ok = passo == u"excluir"      ? excluirItem(tela, pedido, args.value(6).toInt())
                            : passo == u"desconto"   ? alterarPedido(tela, pedido, args.value(6).toInt(),
                                                                     Currency::fromText(args.value(7)))
                            : passo == u"recalcular" ? alterarPedido(tela, pedido, 0, Currency())
                                                     : editarPedido(tela, pedido, false, args.value(6));
            resultado = ok ? 0 : 1;
        } else if (modo == u"pedidos") {
            const int pedido = args.at(4).toInt();
            const int n = args.at(5).toInt();
            const QStringList referencias = args.at(6).split(u',');
            const bool excluir = args.contains(QStringLiteral("--excluir"));
            std::mt19937 aleatorio(static_cast<unsigned>(DriverCarga::opcao(args, QStringLiteral("--semente")).toInt()));
            for (int i = 0; i < n; ++i) {
                const QString referencia = referencias.at(static_cast<int>(aleatorio() % referencias.size()));
                editarPedido(tela, pedido, excluir && i % 3 == 2, referencia);
            }
        } else {
            const auto operacao = modo == u"sangria" ? TMovimentoCaixaLogica::TOperacao::Sangria
                                                     : TMovimentoCaixaLogica::TOperacao::Suprimento;
            const Currency valor = Currency::fromText(args.at(6));
            if (movimentar(tela, operacao, tipo(args.at(4)), args.at(5).toInt(), valor))
                DriverCarga::linha(modo.toUpper() + u' ' + args.at(6));
        }
        MessagePresenter::install(anterior);
        return resultado;
    });
}
