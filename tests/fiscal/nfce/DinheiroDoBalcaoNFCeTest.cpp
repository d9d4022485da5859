// Many random sales rung up on the fiscal terminal of the test shop, through the sale screen's
// logic as the cashier drives it (unit items with quantities to three decimals, weighed items,
// discounts as percentages and as amounts, items removed), paid through the payment screen's
// logic (cash with change, PIX, a debit card, a credit card whose method adds a surcharge) and
// concluded into the real NFC-e builder. For every sale: each item is its quantity × price
// rounded once by NBR 5891 less its discount; the sale's total is the sum of its items; the
// NFC-e's vProd − vDesc is that total and vNF too; its payments less the change are vNF; the
// register's movements of the sale add up to it; and the receipt's lines add up. The first
// documents are also signed and checked against the schema, the local rules and xmlsec1.
//
// ZAVO_BALCAO_VENDAS (default 30) and ZAVO_BALCAO_SEMENTE (default 77) change the number of sales
// and the random sequence; a failure names the seed and the sale.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <random>

#include <QRegularExpression>

#include <gtest/gtest.h>

#include "core/TSessaoEmpresa.h"
#include "core/TUtilitarios.h"
#include "fiscal/danfe/TFisNFeDANFeESCPOS.h"
#include "fiscal/nfce/TGeradorNFCe.h"
#include "nfe/model/TNFe.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "nfe/transmission/colecao/NotaFiscal.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "pos/TModuloPDV.h"
#include "pos/dialogos/TFrmDescontoVendaLogica.h"
#include "pos/pagamento/TFrmGeraParcelasPDVLogica.h"
#include "pos/pagamento/TFrmGerarParcelaCartaoLogica.h"
#include "pos/pagamento/TFrmPgtoPDVLogica.h"
#include "pos/pagamento/TFrmReceberChequePDVLogica.h"
#include "pos/recibos/TCupomNaoFiscal.h"
#include "pos/venda/TFrmPDVLogica.h"
#include "tests/fiscal/emissao/VendasFiscaisTeste.h"
#include "tests/support/ServicoNFCeFalso.h"

namespace {

// What the document said, kept when the service built it.
struct DocumentoEmitido
{
    Currency vProd, vDesc, vOutro, vNF, vTroco, somaPagamentos;
    QList<std::pair<Currency, Currency>> itens;   // vProd, vDesc of each det
};

// The NFC-e service of the test: the real builder on the module's open sale (as the service
// does), then the fiscal columns of an authorised document written by the scripted service.
class ServicoComGerador final : public IServicoNFCe
{
public:
    ServicoComGerador(TFrmPDVLogica& aLogica, TdmConexao& aDm) : FLogica(aLogica), FFalso(aDm) {}

    bool NFCeEnviar(const TVendaFiscalInfo& aVenda) override
    {
        TModuloPDV& m = FLogica.Modulo();
        TGeradorNFCe gerador(m.FisNFe1(), FLogica.mCliente, SessaoEmpresa->DadosEmpresa(), SessaoEmpresa->TerminalAtual(),
                             *m.QryVenda, *m.QryVendaItem, *m.QryGetCartao);
        gerador.GerarNFCe(aVenda.NumeroNotaFiscal, false);
        NotaFiscal& nota = m.FisNFe1().NotasFiscais()[0];
        const TNFe& nfe = nota.NFe();
        DocumentoEmitido d;
        d.vProd = nfe.Total.ICMSTot.vProd;
        d.vDesc = nfe.Total.ICMSTot.vDesc;
        d.vOutro = nfe.Total.ICMSTot.vOutro;
        d.vNF = nfe.Total.ICMSTot.vNF;
        d.vTroco = nfe.pag.vTroco;
        for (int i = 0; i < nfe.pag.Count(); ++i)
            d.somaPagamentos += nfe.pag[i].vPag;
        for (int i = 0; i < nfe.Det.Count(); ++i)
            d.itens.append({nfe.Det[i].Prod.vProd, nfe.Det[i].Prod.vDesc});
        Ultimo = d;
        if (Conferir)
            Conferir(nota);
        return FFalso.NFCeEnviar(aVenda);
    }

    std::optional<DocumentoEmitido> Ultimo;
    std::function<void(NotaFiscal&)> Conferir;

private:
    TFrmPDVLogica& FLogica;
    ServicoNFCeFalso FFalso;
};

// quantity × price of two four-decimal amounts, exact, rounded once to the cent by NBR 5891 (a
// tail of exactly half goes to the even cent): the oracle, computed apart from Currency.
Currency produtoArredondado(Currency q, Currency p)
{
    const __int128 exato = static_cast<__int128>(q.raw()) * p.raw();   // 10^-8 units
    const __int128 unidade = 1000000;                                   // 10^-8 → 10^-2
    __int128 centavos = exato / unidade;
    const __int128 resto = exato % unidade;
    if (resto * 2 > unidade || (resto * 2 == unidade && centavos % 2 != 0))
        ++centavos;
    return Currency::fromRaw(static_cast<std::int64_t>(centavos * 100));
}

// pct per cent of q × p, exact, rounded once to the cent by NBR 5891: the oracle of a discount.
Currency percentualArredondado(Currency q, Currency p, Currency pct)
{
    const __int128 exato = static_cast<__int128>(q.raw()) * p.raw() * pct.raw();   // 10^-14 units
    const __int128 unidade = static_cast<__int128>(1000000000000LL);                // 10^-14 → 10^-2
    __int128 centavos = exato / unidade;
    const __int128 resto = exato % unidade;
    if (resto * 2 > unidade || (resto * 2 == unidade && centavos % 2 != 0))
        ++centavos;
    return Currency::fromRaw(static_cast<std::int64_t>(centavos * 100));
}

int numeroDoAmbiente(const char* nome, int padrao)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue(nome, &ok);
    return ok && n > 0 ? n : padrao;
}

class DinheiroDoBalcaoNFCe : public VendasFiscaisTeste
{
protected:
    void preparar()
    {
        montar(1);
        TUtilitarios::DefinirPausaNumeroNFCe([] { return 0; });
        executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET PDVTIPOFISCAL = 'FISCAL' WHERE EMPRESA = 1 AND NOME = 'CAIXA-01'"));
        executar(QStringLiteral("UPDATE OR INSERT INTO CAD_NCM (CODIGO, DESCRICAO) VALUES ('22030000', 'CERVEJA') "
                                "MATCHING (CODIGO)"));
        executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, BANCO, AGENCIA, CTA_CORRENTE, CTA_CORRENTE_DIG, "
                                "NOME_CORRENTISTA, SALDO) VALUES (1, 1, 341, '0001', '12345', '6', 'LOJA', 0)"));
        empresaColunas({{QStringLiteral("PIX_IDBANCO"), 1}, {QStringLiteral("CONF_ESTOQUENEGATIVO"), QStringLiteral("SIM")}});
        SessaoEmpresa->DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
        debito = inserir(QStringLiteral("CAD_FORMAPAGTO"),
                         {{QStringLiteral("NOME"), QStringLiteral("DEBITO")}, {QStringLiteral("ATIVO"), QStringLiteral("SIM")},
                          {QStringLiteral("TIPO_PAGAMENTO"), QStringLiteral("FPCARTAODEBITO")},
                          {QStringLiteral("ACRESCIMO"), moeda("0")}, {QStringLiteral("DESCONTO"), moeda("0")}},
                         QStringLiteral("CODIGO"))
                     .toInt();
        credito = inserir(QStringLiteral("CAD_FORMAPAGTO"),
                          {{QStringLiteral("NOME"), QStringLiteral("CREDITO 3X")}, {QStringLiteral("ATIVO"), QStringLiteral("SIM")},
                           {QStringLiteral("TIPO_PAGAMENTO"), QStringLiteral("FPCARTAOCREDITO")},
                           {QStringLiteral("ACRESCIMO"), moeda("3.5")}, {QStringLiteral("DESCONTO"), moeda("0")}},
                          QStringLiteral("CODIGO"))
                      .toInt();
        for (const auto& [forma, dias] : {std::pair{debito, 1}, std::pair{credito, 30}, std::pair{credito, 60},
                                          std::pair{credito, 90}})
            inserir(QStringLiteral("CAD_FORMAPAGTODIAS"), {{QStringLiteral("CODIGO"), forma}, {QStringLiteral("DIAS"), dias}});

        logica = std::make_unique<TFrmPDVLogica>(dm);
        logica->AoExibir();
        logica->Modulo().SetCertificado();
        logica->Modulo().FisNFe1().Configuracoes().WebServices().setTimeZoneConf(
            {TFisModoDeteccaoFuso::tzManual, QStringLiteral("-03:00")});
        danfe = std::make_unique<TFisNFeDANFeESCPOS>();
        logica->Modulo().FisNFe1().setDANFE(danfe.get());
        servico = std::make_unique<ServicoComGerador>(*logica, dm);
        logica->ServicoNFCe = servico.get();
        logica->Dialogos.PesoManual = [this] { return peso; };
        logica->Dialogos.NumeroItem = [this] { return numeroItem; };
        logica->Dialogos.Desconto = [this](Currency pct, Currency total) -> std::optional<TDescontoItem> {
            TFrmDescontoVendaLogica d;
            d.Abrir(pct, total);
            if (descontoEmValor) {
                d.TeclaValor();
                d.EditDescontoValor = descontoDigitado;
                EXPECT_TRUE(d.SairValor());
            } else {
                d.TeclaPercentual();
                d.EditDesconto = descontoDigitado;
                EXPECT_TRUE(d.SairPercentual());
            }
            return d.Resultado();
        };
    }
    void TearDown() override
    {
        logica.reset();
        TUtilitarios::DefinirPausaNumeroNFCe({});
        VendasFiscaisTeste::TearDown();
    }

    // A Simples Nacional product without GTIN at that price, weighed or by the unit.
    QString produtoVenda(Currency preco, bool pesado)
    {
        const QString ref = QStringLiteral("P%1").arg(++produtos);
        produto({{QStringLiteral("ID_CSOSN_ICMS"), 102},
                 {QStringLiteral("ID_CST_PIS"), 49},
                 {QStringLiteral("ID_CST_COFINS"), 49},
                 {QStringLiteral("REFERENCIA"), ref},
                 {QStringLiteral("DESCRICAO"), QStringLiteral("PRODUTO %1").arg(ref)},
                 {QStringLiteral("PRC_VENDA"), QVariant::fromValue(preco)},
                 {QStringLiteral("ESTOQUESALDO"), moeda("100000")},
                 {QStringLiteral("BALANCA"), pesado ? QStringLiteral("S") : QStringLiteral("N")},
                 {QStringLiteral("UNIDADE"), pesado ? QStringLiteral("KG") : QStringLiteral("UN")},
                 {QStringLiteral("ATIVO"), QStringLiteral("SIM")}});
        return ref;
    }
    // Every message shown so far, for a failure's report.
    std::string mensagens() const
    {
        QStringList r;
        for (const auto& m : tela.messages())
            r << m.text;
        return r.join(u'|').toStdString();
    }
    Currency coluna(const char* nome, int v)
    {
        return valorDinheiro(QStringLiteral("SELECT %1 FROM VENDAS WHERE CODIGO = :V").arg(QString::fromLatin1(nome)),
                             {{"V", v}});
    }

    std::unique_ptr<TFrmPDVLogica> logica;
    std::unique_ptr<TFisNFeDANFeESCPOS> danfe;
    std::unique_ptr<ServicoComGerador> servico;
    std::optional<Currency> peso;
    int numeroItem = 0;
    QString descontoDigitado;
    bool descontoEmValor = true;
    int produtos = 0;
    int debito = 0;
    int credito = 0;
};

TEST_F(DinheiroDoBalcaoNFCe, RandomSalesAddUpFromTheItemsToTheDocumentThePaymentsAndTheReceipt)
{
    preparar();
    const int vendas = numeroDoAmbiente("ZAVO_BALCAO_VENDAS", 30);
    const int semente = numeroDoAmbiente("ZAVO_BALCAO_SEMENTE", 77);
    std::mt19937 rng(static_cast<std::mt19937::result_type>(semente));
    const auto entre = [&rng](std::int64_t a, std::int64_t b) {
        return std::uniform_int_distribution<std::int64_t>(a, b)(rng);
    };
    const auto chance = [&](int porCento) { return entre(1, 100) <= porCento; };
    const auto cent = [](std::int64_t centavos) { return Currency::fromRaw(centavos * 100); };
    const auto texto = [](Currency v, int casas) { return v.toText(casas, false); };

    int conferidos = 0;
    for (int n = 1; n <= vendas; ++n) {
        SCOPED_TRACE(QStringLiteral("semente %1, venda %2").arg(semente).arg(n).toStdString());
        logica->NovaVenda();
        ASSERT_TRUE(logica->FVendaIniciada) << mensagens();
        const int v = logica->VendaID();

        // Items: unit prices to the cent or to four decimals, quantities whole or to three
        // decimals, weights to the gram; a discount now and then, an item removed now and then.
        const int quantos = static_cast<int>(entre(1, 5));
        for (int i = 0; i < quantos || logica->FItemID == 0; ++i) {
            const bool pesado = chance(35);
            Currency preco, qtde;
            do {
                preco = pesado ? cent(entre(50, 15000))
                               : (chance(25) ? Currency::fromRaw(entre(100, 2000000)) : cent(entre(1, 20000)));
                qtde = pesado ? Currency::fromRaw(entre(10, 3000) * 10)
                              : (chance(30) ? Currency::fromRaw(entre(1, 5000) * 10) : Currency(static_cast<int>(entre(1, 5))));
            } while (produtoArredondado(qtde, preco) < cent(5));
            const QString ref = produtoVenda(preco, pesado);
            if (pesado) {
                peso = qtde;
            } else {
                logica->AlterarTexto(texto(qtde, 3));
                ASSERT_TRUE(logica->InformarQuantidade());
                logica->AlterarTexto(logica->Entrada.EdtProdutoP);
            }
            logica->AlterarTexto(ref);
            ASSERT_TRUE(logica->AdicionarItem()) << mensagens();
            const Currency bruto = produtoArredondado(qtde, preco);
            if (chance(35)) {
                descontoEmValor = chance(50);
                const Currency digitado = descontoEmValor ? cent(entre(1, bruto.raw() / 100 - 1))
                                                          : cent(entre(1, 9999));
                descontoDigitado = digitado.toText(2);
                ASSERT_TRUE(logica->DescontoItem()) << mensagens();
                const Currency esperado = descontoEmValor ? digitado : percentualArredondado(qtde, preco, digitado);
                EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT VLR_DESCONTO FROM VENDAS_ITENS WHERE CODIGO = :V AND "
                                                       "ITEM = :I"),
                                        {{"V", v}, {"I", logica->FItemID}}),
                          esperado)
                    << "desconto " << descontoDigitado.toStdString() << (descontoEmValor ? " R$" : " %") << " de "
                    << bruto.toText(2).toStdString();
            }
            if (logica->FItemID > 1 && chance(15)) {
                numeroItem = static_cast<int>(entre(1, logica->FItemID));
                ASSERT_TRUE(logica->ExcluirItem()) << mensagens();
            }
        }

        // Each item rounded once, the sale the sum of its items.
        Currency somaBruto, somaDesconto, somaTotal;
        QList<std::pair<Currency, Currency>> itens;
        Query q(dm.DBConexao, QStringLiteral("SELECT QUANTIDADE, VLR_UNIT, VLR_BRUTO, VLR_DESCONTO, VLR_TOTAL FROM VENDAS_ITENS "
                                             "WHERE CODIGO = :V ORDER BY ITEM"));
        q.param(QStringLiteral("V")).setInteger(v);
        for (q.open(); !q.eof(); q.next()) {
            const Currency bruto = q.field(2).asCurrency();
            const Currency desconto = q.field(3).asCurrency();
            EXPECT_EQ(bruto, produtoArredondado(q.field(0).asCurrency(), q.field(1).asCurrency()))
                << texto(q.field(0).asCurrency(), 3).toStdString() << " x " << texto(q.field(1).asCurrency(), 4).toStdString();
            EXPECT_EQ(q.field(4).asCurrency(), bruto - desconto);
            somaBruto += bruto;
            somaDesconto += desconto;
            somaTotal += q.field(4).asCurrency();
            itens.append({bruto, desconto});
        }
        q.close();
        EXPECT_EQ(coluna("VALOR_PRODUTOS", v), somaBruto);
        EXPECT_EQ(coluna("VLR_DESCONTO", v), somaDesconto);
        EXPECT_EQ(coluna("TOTAL_NF", v), somaTotal);
        EXPECT_EQ(logica->ExibirTotais().Total, QStringLiteral("R$ ") + somaTotal.toText(2));
        const Currency total = somaTotal;

        // The payment: some of cash (with change now and then), PIX, debit, surcharged credit.
        std::deque<Currency> digitados;
        QList<int> passos;
        Currency resta = total;
        const auto parte = [&](int passo, bool tudo) {
            const Currency v2 = tudo || resta <= cent(1) ? resta : cent(entre(1, resta.raw() / 100 - 1));
            passos << passo;
            digitados.push_back(v2);
            resta -= v2;
        };
        switch (entre(0, 5)) {
        case 0: parte(1, true); break;
        case 1: parte(2, false); break;
        case 2: parte(3, false); break;
        case 3: parte(4, false); break;
        case 4: parte(4, true); break;
        default: break;
        }
        if (resta > Currency()) {
            // The rest in cash, rounded up to a note now and then: the excess is change.
            Currency entregue = resta;
            if (chance(60))
                entregue = cent(((resta.raw() / 100) / 1000 + 1) * 1000);
            passos << 1;
            digitados.push_back(entregue);
        }
        QString plano = QStringLiteral("total %1:").arg(total.toText(2));
        for (int i = 0; i < passos.size(); ++i)
            plano += QStringLiteral(" %1 %2").arg(passos[i]).arg(digitados[static_cast<std::size_t>(i)].toText(2));
        SCOPED_TRACE(plano.toStdString());
        logica->Dialogos.Pagamento = [&](int idVenda) -> std::optional<TFrmPDVLogica::TPagamento> {
            TFrmPgtoPDVLogica pg(dm);
            pg.Dialogos.Recebimento = [&](const QString&, bool, const QString&, Currency) -> std::optional<Currency> {
                if (digitados.empty())
                    return std::nullopt;
                const Currency d = digitados.front();
                digitados.pop_front();
                return d;
            };
            pg.Dialogos.Cartao = [&](Currency valor, int id, const QString& tipo) {
                TFrmGerarParcelaCartaoLogica c(dm);
                c.FIDVenda = id;
                c.FValorReceber = valor;
                c.FTipo = tipo;
                c.AoExibir();
                c.IDFormaPagto = tipo == u"DEBITO" ? debito : credito;
                c.NSU = QStringLiteral("NSU%1").arg(idVenda);
                EXPECT_TRUE(c.Parcelar()) << mensagens();
                EXPECT_TRUE(c.Gravar());
            };
            pg.Dialogos.PIX = [](int, const QString&, Currency) { return true; };
            pg.Carregar(idVenda);
            for (const int passo : passos) {
                switch (passo) {
                case 1: pg.ReceberDinheiro(); break;
                case 2: pg.PagarPIX(); break;
                case 3: pg.ReceberDebito(); break;
                case 4: pg.ReceberCredito(); break;
                }
            }
            pg.ConcluirPagamento();
            EXPECT_EQ(pg.Resultado, TFrmPgtoPDVLogica::TResultado::Concluida)
                << mensagens() << "\nrecebido " << pg.FRecebido.toText(2).toStdString() << " a pagar "
                << pg.FValorVenda.toText(2).toStdString();
            return TFrmPDVLogica::PagamentoDe(pg);
        };
        servico->Ultimo.reset();
        servico->Conferir = conferidos < 3 ? [this, n](NotaFiscal& nota) {
            conferir(nota, QStringLiteral("nfce-balcao-%1").arg(n));
        } : std::function<void(NotaFiscal&)>();
        ASSERT_TRUE(logica->ConcluirVenda()) << mensagens();
        ++conferidos;
        ASSERT_TRUE(digitados.empty());
        ASSERT_TRUE(servico->Ultimo.has_value());
        const DocumentoEmitido& d = *servico->Ultimo;

        // The document: its items are the sale's, its totals the sale's, its payments less the
        // change its total.
        EXPECT_EQ(d.itens, itens);
        EXPECT_EQ(d.vProd, coluna("VALOR_PRODUTOS", v));
        EXPECT_EQ(d.vDesc, coluna("VLR_DESCONTO", v));
        EXPECT_EQ(d.vProd - d.vDesc + d.vOutro, total);
        EXPECT_EQ(d.vNF, total);
        EXPECT_EQ(d.vTroco, coluna("TROCO", v));
        EXPECT_EQ(d.somaPagamentos - d.vTroco, d.vNF);
        // The change is no more than the cash handed over.
        EXPECT_LE(coluna("TROCO", v), coluna("VALORDINHEIRO", v) + coluna("TROCO", v));
        // The register gets the sale's total, kind by kind.
        EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT COALESCE(SUM(VLR_CREDITO), 0) FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :V"),
                                {{"V", v}}),
                  total);

        // The receipt: the item lines add up to the amount to pay, the products less the
        // discounts too, and the payments less the change.
        TCupomNaoFiscal::TOpcoes opcoes;
        const QStringList linhas = TCupomNaoFiscal(dm.DBConexao).Linhas(v, opcoes);
        const auto ultimoValor = [](const QString& linha) {
            return Currency::fromText(linha.trimmed().section(u' ', -1, -1, QString::SectionSkipEmpty));
        };
        const auto valorDe = [&](const QString& rotulo) {
            for (const QString& l : linhas)
                if (l.startsWith(rotulo))
                    return ultimoValor(l);
            return Currency();
        };
        const qsizetype cabecalho = linhas.indexOf(QStringLiteral("ITEM CODIGO        DESCRICAO        UN  QTDE   VL UNIT  VL TOTAL"));
        ASSERT_GE(cabecalho, 0);
        Currency somaLinhas;
        int linhasItem = 0;
        for (qsizetype i = cabecalho + 2; i < linhas.size() && !linhas[i].startsWith(u'-'); ++i, ++linhasItem)
            somaLinhas += ultimoValor(linhas[i]);
        EXPECT_EQ(linhasItem, itens.size());
        const Currency aPagar = valorDe(QStringLiteral(" VALOR A PAGAR R$:"));
        EXPECT_EQ(aPagar, total);
        EXPECT_EQ(somaLinhas, aPagar);
        EXPECT_EQ(valorDe(QStringLiteral(" VALOR TOTAL R$:")) - valorDe(QStringLiteral(" DESCONTOS:")), aPagar);
        // The cash as handed over, as the DANFCe prints it: the paid lines less the change.
        EXPECT_EQ(valorDe(QStringLiteral(" Dinheiro")), coluna("VALORDINHEIRO", v) + coluna("TROCO", v));
        EXPECT_EQ(valorDe(QStringLiteral(" Dinheiro")) + valorDe(QStringLiteral(" PIX")) +
                      valorDe(QStringLiteral(" Cartão Débito")) + valorDe(QStringLiteral(" Cartão Crédito")) -
                      valorDe(QStringLiteral(" Troco R$:")),
                  aPagar);
        if (HasFatalFailure())
            return;
    }
}

// --- Change from the cash actually handed over --------------------------------------------------

struct CasoChequeDinheiro
{
    const char* nome;
    const char* preco;
    QStringList passos;       // "dinheiro 50", "cheque 100", "crediario" in the order pressed
    const char* gravado;      // VALORDINHEIRO TROCO VALORCHEQUE VALORPRAZO
    QStringList declarado;    // the NFC-e's "tPag=vPag" in order, then "vTroco=..."
    QStringList recibo;       // lines the receipt holds (label and amount, blanks squeezed)
};

class BalcaoGuardaCadaPagamentoNFCe : public DinheiroDoBalcaoNFCe,
                                      public ::testing::WithParamInterface<CasoChequeDinheiro>
{
};

// Cash and a cheque in either order, with and without change, and store credit with a down
// payment, on the fiscal terminal: the sale stores the cash kept and the change, the NFC-e
// declares the cash handed over (the down payment as cash, the rest as store credit) and its
// payments less vTroco are vNF (schema, the local rules and the signature checked), and the
// receipt prints the cash handed over and the change as the DANFCe does.
TEST_P(BalcaoGuardaCadaPagamentoNFCe, StoredPrintedAndDeclaredAgree)
{
    const CasoChequeDinheiro& c = GetParam();
    preparar();
    const int crediario =
        inserir(QStringLiteral("CAD_FORMAPAGTO"),
                {{QStringLiteral("NOME"), QStringLiteral("CREDIARIO 0/30/60")}, {QStringLiteral("ATIVO"), QStringLiteral("SIM")},
                 {QStringLiteral("TIPO_PAGAMENTO"), QStringLiteral("FPCREDITOLOJA")},
                 {QStringLiteral("ACRESCIMO"), moeda("0")}, {QStringLiteral("DESCONTO"), moeda("0")}},
                QStringLiteral("CODIGO"))
            .toInt();
    for (const int dias : {0, 30, 60})
        inserir(QStringLiteral("CAD_FORMAPAGTODIAS"), {{QStringLiteral("CODIGO"), crediario}, {QStringLiteral("DIAS"), dias}});
    const QString ref = produtoVenda(Currency::fromText(QString::fromLatin1(c.preco)), false);
    logica->NovaVenda();
    logica->AlterarTexto(ref);
    ASSERT_TRUE(logica->AdicionarItem()) << mensagens();
    const int v = logica->VendaID();

    logica->Dialogos.Pagamento = [&](int idVenda) -> std::optional<TFrmPDVLogica::TPagamento> {
        std::deque<Currency> dinheiro;
        for (const QString& p : c.passos)
            if (p.startsWith(u"dinheiro"))
                dinheiro.push_back(Currency::fromText(p.section(u' ', 1)));
        QString cheque;
        TFrmPgtoPDVLogica pg(dm);
        pg.Dialogos.Recebimento = [&](const QString&, bool, const QString&, Currency) -> std::optional<Currency> {
            if (dinheiro.empty())
                return std::nullopt;
            const Currency d = dinheiro.front();
            dinheiro.pop_front();
            return d;
        };
        pg.Dialogos.Cheque = [&](Currency receber, int id) {
            TFrmReceberChequePDVLogica d(dm);
            d.FIDVenda = id;
            d.FValorReceber = receber;
            d.AoExibir();
            TChequeDigitado ch;
            ch.CHQ_BANCO = QStringLiteral("001");
            ch.CHQ_AGENCIA = QStringLiteral("1234");
            ch.CHQ_CONTA_CORRENTE = QStringLiteral("99999");
            ch.DOCUMENTO = QStringLiteral("000321");
            ch.CHQ_EMITENTE = QStringLiteral("CLIENTE DO CHEQUE");
            ch.VENCIMENTO = QDate::currentDate().addDays(30);
            ch.VALOR = Currency::fromText(cheque);
            EXPECT_TRUE(d.AdicionarCheque(ch)) << mensagens();
            (void)d.Gravar();
        };
        pg.Dialogos.Parcelas = [&](Currency valor, int id) {
            TFrmGeraParcelasPDVLogica d(dm);
            d.FValorReceber = valor;
            d.FIDVenda = id;
            d.AoExibir();
            d.DefinirCliente(cliente());
            d.DefinirFormaPagto(crediario);
            d.GerarParcelas();
            EXPECT_TRUE(d.Gravar()) << mensagens();
            d.AoFechar();
            return d.NomeFormaPagto();
        };
        pg.Carregar(idVenda);
        for (const QString& p : c.passos) {
            if (p.startsWith(u"dinheiro")) {
                pg.ReceberDinheiro();
            } else if (p.startsWith(u"cheque")) {
                cheque = p.section(u' ', 1);
                pg.ReceberCheque();
            } else {
                pg.ReceberParcelado();
            }
        }
        pg.ConcluirPagamento();
        EXPECT_EQ(pg.Resultado, TFrmPgtoPDVLogica::TResultado::Concluida) << mensagens();
        return TFrmPDVLogica::PagamentoDe(pg);
    };
    QString xml;
    servico->Conferir = [&](NotaFiscal& nota) {
        conferir(nota, QStringLiteral("nfce-cheque-dinheiro-%1").arg(QString::fromLatin1(c.nome)));
        xml = nota.XMLAssinado();
    };
    ASSERT_TRUE(logica->ConcluirVenda()) << mensagens();

    QStringList gravado;
    for (const char* col : {"VALORDINHEIRO", "TROCO", "VALORCHEQUE", "VALORPRAZO"})
        gravado << coluna(col, v).toText(2);
    EXPECT_EQ(gravado.join(u' '), QString::fromLatin1(c.gravado));

    ASSERT_FALSE(xml.isEmpty());
    QStringList declarado;
    const QRegularExpression pag(QStringLiteral("<tPag>(\\d+)</tPag><vPag>([0-9.]+)</vPag>"));
    for (auto m = pag.globalMatch(xml); m.hasNext();) {
        const auto um = m.next();
        declarado << um.captured(1) + u'=' + um.captured(2);
    }
    const auto troco = QRegularExpression(QStringLiteral("<vTroco>([0-9.]+)</vTroco>")).match(xml);
    declarado << QStringLiteral("vTroco=") + (troco.hasMatch() ? troco.captured(1) : QStringLiteral("0.00"));
    EXPECT_EQ(declarado, c.declarado) << xml.toStdString();
    ASSERT_TRUE(servico->Ultimo.has_value());
    EXPECT_EQ(servico->Ultimo->somaPagamentos - servico->Ultimo->vTroco, servico->Ultimo->vNF);

    TCupomNaoFiscal::TOpcoes opcoes;
    QStringList recibo;
    for (const QString& l : TCupomNaoFiscal(dm.DBConexao).Linhas(v, opcoes))
        recibo << l.simplified();
    for (const QString& esperado : c.recibo)
        EXPECT_TRUE(recibo.contains(esperado)) << esperado.toStdString() << "\n" << recibo.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, BalcaoGuardaCadaPagamentoNFCe,
    ::testing::Values(
        CasoChequeDinheiro{"DinheiroEChequeNoTotal", "100", {"dinheiro 50", "cheque 100"}, "0,00 50,00 100,00 0,00",
                           {"01=50.00", "02=100.00", "vTroco=50.00"}, {"Dinheiro 50,00", "Troco R$: 50,00", "Cheque 100,00"}},
        CasoChequeDinheiro{"DinheiroEChequeSemTroco", "100", {"dinheiro 40", "cheque 60"}, "40,00 0,00 60,00 0,00",
                           {"01=40.00", "02=60.00", "vTroco=0.00"}, {"Dinheiro 40,00", "Cheque 60,00"}},
        CasoChequeDinheiro{"ChequeEDinheiroComTroco", "100", {"cheque 60", "dinheiro 50"}, "40,00 10,00 60,00 0,00",
                           {"01=50.00", "02=60.00", "vTroco=10.00"}, {"Dinheiro 50,00", "Troco R$: 10,00", "Cheque 60,00"}},
        CasoChequeDinheiro{"ChequeEDinheiroSemTroco", "100", {"cheque 60", "dinheiro 40"}, "40,00 0,00 60,00 0,00",
                           {"01=40.00", "02=60.00", "vTroco=0.00"}, {"Dinheiro 40,00", "Cheque 60,00"}},
        CasoChequeDinheiro{"CrediarioComEntrada", "300", {"crediario"}, "0,00 0,00 0,00 300,00",
                           {"01=100.00", "05=200.00", "vTroco=0.00"}, {}}),
    [](const ::testing::TestParamInfo<CasoChequeDinheiro>& p) { return std::string(p.param.nome); });

} // namespace
