// The sale receipt of a non-fiscal terminal and the cash summary (F7) on a real database, as
// golden texts read from the receipt preview's recorder: the receipt of the sale being concluded
// and its reprint while another sale is open, the summary of a register with sales of every
// kind, and F7 on the offscreen sale screen.

#include <functional>
#include <memory>

#include <QApplication>
#include <QMap>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "core/caixa/TCancelamentoFinanceiroVenda.h"
#include "pos/pagamento/TRegistraPgtPDV.h"
#include "pos/recibos/ImpressaoRecibo.h"
#include "pos/venda/TFrmPDV.h"
#include "pos/venda/TFrmPDVLogica.h"
#include "tests/pos/recibos/ReciboPDVTeste.h"
#include "tests/support/GravadorRecibo.h"
#include "tests/support/SituacaoDeTeste.h"

namespace {

class CupomResumo : public ReciboPDVTeste
{
protected:
    void SetUp() override
    {
        ReciboPDVTeste::SetUp();
        executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, ID_VENDEDOR, NOME_TERMINAL, STATUS, "
                                "DATA_ABRE_CAIXA, HORA_ABRE_CAIXA, VLR_ABRE_CAIXA) VALUES (7, 1, 7, 7, 'CAIXA-01', "
                                "'ABERTO', '2025-07-31', '08:00:00', 100)"));
        movimento(7, "ABERTURA", "DINHEIRO", "CREDITO", "100");
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ) VALUES (5, 'MARIA DA SILVA', "
                                "'529.982.247-25')"));
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ) VALUES (6, 'JOSE BALCAO', '12345')"));
        executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME) VALUES (3, 'CREDIARIO 30/60')"));
        FProduto = inserirProduto();
        logica = std::make_unique<TFrmPDVLogica>(dm);
        logica->AoExibir();
    }
    void TearDown() override
    {
        logica.reset();
        ReciboPDVTeste::TearDown();
    }

    // A sale of register 7, user 7, terminal "CAIXA-01", dated 31/07/2025 10:00:00, with the
    // columns given.
    // A sale open at the counter with those columns; the columns of its state wait for
    // concluir(), which the items and receivables written while it is open precede.
    void venda(int codigo, std::initializer_list<std::pair<const char*, QVariant>> colunas)
    {
        executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, NOME_TERMINAL, ID_USUARIO, ID_CAIXA, STATUS, "
                                "OPERACAO, CUPOM, TIPO_NF, EMISSAO, HORA) VALUES (:C, 1, 'CAIXA-01', 7, 7, 'ABERTO', "
                                "'SAIDA', 'SIM', 'PDV', '2025-07-31', '10:00:00')"),
                 {{"C", codigo}});
        for (const auto& [coluna, v] : colunas) {
            const QString nome = QString::fromLatin1(coluna);
            if (QStringList{QStringLiteral("STATUS"), QStringLiteral("OPERACAO"), QStringLiteral("NFE_TRANSMITIDO"),
                            QStringLiteral("TIPO_NF")}
                    .contains(nome)) {
                FEstados[codigo].append({nome, v, {}});
                continue;
            }
            Query q(dm.DBConexao, QStringLiteral("UPDATE VENDAS SET %1 = :V WHERE CODIGO = :C").arg(nome));
            ligarValor(q.param(QStringLiteral("V")), v);
            q.param(QStringLiteral("C")).setInteger(codigo);
            q.execute();
        }
    }
    // Sale codigo takes the state venda() was given, through the program's moves.
    void concluir(int codigo)
    {
        if (FEstados.contains(codigo))
            SituacaoDeTeste::Levar(dm.DBConexao, codigo, FEstados.take(codigo));
    }
    QMap<int, SituacaoDeTeste::TColunas> FEstados;
    void item(int venda, int numero, const char* barras, const char* descricao, const char* und, const char* qtde,
              const char* unitario, const char* total, const char* balanca = "N", const char* icms = "0",
              const char* vlrIcms = "0")
    {
        inserirItem(venda, numero, FProduto,
                    {{"CODIGOBARRA", QString::fromLatin1(barras)}, {"DESCRICAO", QString::fromUtf8(descricao)},
                     {"UND", QString::fromLatin1(und)}, {"QUANTIDADE", moeda(qtde)}, {"VLR_UNIT", moeda(unitario)},
                     {"VLR_TOTAL", moeda(total)}, {"BALANCA", QString::fromLatin1(balanca)}, {"ICMS", moeda(icms)},
                     {"VLR_ICMS", moeda(vlrIcms)}});
    }
    void receber(int venda, const char* especie, const char* documento, const char* vencimento, const char* valor)
    {
        comVendaAberta(venda, [&] {
            executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (EMPRESA, IDVENDA, NOTAFISCAL, ESPECIE, TIPO, QUITADO, "
                                    "DOCUMENTO, VENCIMENTO, VALOR) VALUES (1, :V, :NF, :E, 'RECEBER', 'NAO', :D, :VENC, "
                                    ":VALOR)"),
                     {{"V", venda},
                      {"NF", QString::number(venda)},
                      {"E", QString::fromLatin1(especie)},
                      {"D", QString::fromLatin1(documento)},
                      {"VENC", QString::fromLatin1(vencimento)},
                      {"VALOR", moeda(valor)}});
        });
    }
    // Sale 42: two items (one weighed), a discount, cash, two store-credit instalments and a
    // cheque, customer 5.
    void vendaParcelada(const char* status, const char* emissao, const char* hora)
    {
        venda(42, {{"STATUS", QString::fromLatin1(status)}, {"NFE_TRANSMITIDO", QStringLiteral("NAO")},
                   {"EMISSAO", QString::fromLatin1(emissao)},
                   {"HORA", QString::fromLatin1(hora)}, {"ID_CLIENTE", 5}, {"ID_FORMAPAGTO", 3},
                   {"QTDE_PRODUTOS", moeda("2")}, {"VALOR_PRODUTOS", moeda("43.50")}, {"VLR_DESCONTO", moeda("3.50")},
                   {"TOTAL_NF", moeda("40")}, {"VALORRECEBIDO", moeda("40")}, {"VALORDINHEIRO", moeda("10")},
                   {"VALORPRAZO", moeda("20")}, {"VALORCHEQUE", moeda("10")}});
        item(42, 1, "7891000100103", "CERVEJA LATA 350ML GELADA", "UN", "3", "4.50", "13.50");
        item(42, 2, "2000123000000", "QUEIJO MUSSARELA", "KG", "0.75", "40", "30", "S");
        receber(42, "CREDITOLOJA", "42-1", "2025-08-30", "10");
        receber(42, "CREDITOLOJA", "42-2", "2025-09-29", "10");
        receber(42, "CHEQUE", "000123", "2025-08-15", "10");
        concluir(42);
    }
    // The rows of the sales, their receivables and the screen's customer, to show that a receipt
    // writes nothing.
    QStringList estado()
    {
        QStringList r = linhas(QStringLiteral("SELECT * FROM VENDAS ORDER BY CODIGO"));
        r << linhas(QStringLiteral("SELECT * FROM FIN_CTARECEBER ORDER BY CODIGO"));
        r << QString::number(logica->mCliente.IDCliente) + u'|' + logica->mCliente.Documento;
        return r;
    }
    QStringList imprimir(int codigo)
    {
        gravador.recibos.clear();
        logica->CupomNaoFiscal(codigo);
        EXPECT_EQ(gravador.vezes(), 1);
        EXPECT_EQ(gravador.ultimo().porta, QStringLiteral("/tmp/impressora"));
        EXPECT_EQ(gravador.ultimo().modelo, TFisPosPrinterModelo::ppEscPosEpson);
        return linhasRecibos();
    }
    // The lines of every receipt shown.
    QStringList linhasRecibos() const
    {
        QStringList r;
        for (const GravadorRecibo::Recibo& recibo : gravador.recibos)
            r << LinhasDoTexto(TextoDasLinhas(recibo.texto));
        return r;
    }

    GravadorRecibo gravador;
    std::unique_ptr<TFrmPDVLogica> logica;
    int FProduto = 0;
};

// The lines as one text, so that a failure prints both texts.
std::string texto(const QStringList& linhas) { return linhas.join(u'\n').toStdString(); }

const QString kTraco(64, u'-');
const QString kIgual(64, u'=');

QStringList cabecalho()
{
    return {kTraco, QStringLiteral("Loja Modelo Ltda"), QStringLiteral("CNPJ: 11222333000181 - IE: 131234567"),
            QStringLiteral("RUA DAS FLORES, 120 - CENTRO - CUIABA - MT"), kTraco};
}

QStringList rodape()
{
    return {kTraco,
            QStringLiteral(" LOJA: 001 - CAIXA: 007 - OPERADOR(A): ANA"),
            kIgual,
            QStringLiteral("Zavo"),
            QStringLiteral("Gestão da loja e frente de caixa"),
            kIgual,
            QStringLiteral(" "),
            QStringLiteral(" "),
            QStringLiteral(" ")};
}

const QString kCabecalhoItens = QStringLiteral("ITEM CODIGO        DESCRICAO        UN  QTDE   VL UNIT  VL TOTAL");

// Sale 42 as the screen concludes it.
QStringList cupomParcelado(const QString& dataHora)
{
    return cabecalho() + QStringList{
        QStringLiteral("COMPROVANTE DE VENDA: 000042"),
        QStringLiteral(" Data: ") + dataHora,
        QStringLiteral("        CNPJ/CPF: 529.982.247-25 - Nome: MARIA DA SILVA"),
        kIgual,
        kCabecalhoItens,
        kTraco,
        QStringLiteral("0001 7891000100103 CERVEJA LATA 350 UN     3      4,50     13,50"),
        QStringLiteral("0002 2000123000000 QUEIJO MUSSARELA KG 0,750     40,00     30,00"),
        kTraco,
        QStringLiteral(" QTDE. TOTAL DE ITENS:                                       2"),
        QStringLiteral(" VALOR TOTAL R$:                                         43,50"),
        QStringLiteral(" DESCONTOS:                                               3,50"),
        QStringLiteral(" VALOR A PAGAR R$:                                       40,00"),
        kTraco,
        QStringLiteral(" FORMA PAGAMENTO:                                   VALOR PAGO:"),
        QStringLiteral(" Dinheiro                                                10,00"),
        kTraco,
        QStringLiteral(" PARCELAMENTO:                                   VALOR A PAGAR:"),
        QStringLiteral("CREDIARIO 30/60                                         20,00  "),
        QStringLiteral("Cheque                                                  10,00  "),
        kTraco,
        QStringLiteral(" PARCELA:        VENCIMENTO:          VALOR:"),
        QStringLiteral(" 42-1            30/08/2025           10,00"),
        QStringLiteral(" 42-2            29/09/2025           10,00"),
        QStringLiteral(" "),
        QStringLiteral(" Nº Cheque:        VENCIMENTO:          VALOR:"),
        QStringLiteral(" 000123          15/08/2025           10,00"),
        QStringLiteral(" "),
        QStringLiteral(" "),
        QStringLiteral(" "),
        QString(50, u'-'),
        QStringLiteral(" ASSINATURA DO CLIENTE:"),
        QStringLiteral(" ")} + rodape();
}

// The open sale on the screen, concluded: each case prints it and then marks it concluded.
TEST_F(CupomResumo, TheConcludedSalesReceiptAsAGoldenText)
{
    struct Caso
    {
        const char* nome;
        std::function<int()> preparar;
        QStringList esperado;
    };
    const Caso casos[] = {
        {"instalments and cheques", [this] { vendaParcelada("ABERTO", "2025-07-31", "10:00:00"); return 42; },
         cupomParcelado(QStringLiteral("31/07/2025 - Hora: 10:20:30"))},
        // The heading of the payment kinds stands over cash, cards and change only; the screen's
        // customer, whose document reads as a number, is printed.
        {"PIX only",
         [this] {
             venda(43, {{"QTDE_PRODUTOS", moeda("1")}, {"VALOR_PRODUTOS", moeda("25")}, {"TOTAL_NF", moeda("25")},
                        {"VALORRECEBIDO", moeda("25")}, {"VLR_PIX", moeda("25")}});
             item(43, 1, "7891000100110", "REFRIGERANTE 2L", "UN", "1", "25", "25");
             logica->CarregarCliente(6);
             return 43;
         },
         cabecalho() + QStringList{QStringLiteral("COMPROVANTE DE VENDA: 000043"),
                                   QStringLiteral(" Data: 31/07/2025 - Hora: 10:20:30"),
                                   QStringLiteral("              CNPJ/CPF: 12345 - Nome: JOSE BALCAO"),
                                   kIgual,
                                   kCabecalhoItens,
                                   kTraco,
                                   QStringLiteral("0001 7891000100110 REFRIGERANTE 2L  UN     1     25,00     25,00"),
                                   kTraco,
                                   QStringLiteral(" QTDE. TOTAL DE ITENS:                                       1"),
                                   QStringLiteral(" VALOR TOTAL R$:                                         25,00"),
                                   QStringLiteral(" VALOR A PAGAR R$:                                       25,00"),
                                   kTraco,
                                   QStringLiteral(" FORMA PAGAMENTO:                                   VALOR PAGO:"),
                                   QStringLiteral(" PIX                                                     25,00")} +
             rodape()},
        // Amounts wider than their columns take the room of the label or the description.
        {"wide amounts",
         [this] {
             venda(44, {{"QTDE_PRODUTOS", moeda("1")}, {"VALOR_PRODUTOS", moeda("123456.78")},
                        {"TOTAL_NF", moeda("123456.78")}, {"VALORRECEBIDO", moeda("123500")},
                        {"VALORDINHEIRO", moeda("123456.78")}, {"TROCO", moeda("43.22")}});
             item(44, 1, "7891000100127", "GERADOR DIESEL INDUSTRIAL", "UN", "1", "123456.78", "123456.78");
             return 44;
         },
         cabecalho() + QStringList{QStringLiteral("COMPROVANTE DE VENDA: 000044"),
                                   QStringLiteral(" Data: 31/07/2025 - Hora: 10:20:30"),
                                   kIgual,
                                   kCabecalhoItens,
                                   kTraco,
                                   QStringLiteral("0001 7891000100127 GERADOR DIESEL UN     1 123.456,78 123.456,78"),
                                   kTraco,
                                   QStringLiteral(" QTDE. TOTAL DE ITENS:                                       1"),
                                   QStringLiteral(" VALOR TOTAL R$:                                    123.456,78"),
                                   QStringLiteral(" VALOR A PAGAR R$:                                  123.456,78"),
                                   kTraco,
                                   QStringLiteral(" FORMA PAGAMENTO:                                   VALOR PAGO:"),
                                   QStringLiteral(" Dinheiro                                           123.500,00"),
                                   QStringLiteral(" Troco R$:                                               43,22")} +
             rodape()},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const int codigo = caso.preparar();
        logica->MostrarVenda(codigo);
        ASSERT_EQ(logica->VendaID(), codigo);
        const QStringList antes = estado();
        const QStringList impresso = imprimir(codigo);
        EXPECT_EQ(texto(impresso), texto(caso.esperado));
        for (const QString& linha : impresso)
            EXPECT_LE(linha.size(), 64) << linha.toStdString();
        // The receipt wrote nothing: the sale is still open; the conclusion marks it.
        EXPECT_EQ(estado(), antes);
        SituacaoDeTeste::Levar(dm.DBConexao, codigo,
                               {{QStringLiteral("STATUS"), QStringLiteral("FATURADO"), {}},
                                {QStringLiteral("NFE_TRANSMITIDO"), QStringLiteral("NAO"), {}}});
        logica->EncerrarVenda();
    }
}

// Printed again from the issued-documents list while another sale is open on the screen: the
// requested sale with its own date, time and customer; the open sale, its customer and every
// row stay as they were.
TEST_F(CupomResumo, AReprintDuringAnotherOpenSale)
{
    vendaParcelada("FATURADO", "2025-07-15", "14:05:09");
    venda(50, {{"ID_CLIENTE", 6}});
    logica->MostrarVenda(50);
    logica->CarregarCliente(6);
    ASSERT_EQ(logica->VendaID(), 50);
    const QStringList antes = estado();

    EXPECT_EQ(texto(imprimir(42)), texto(cupomParcelado(QStringLiteral("15/07/2025 - Hora: 14:05:09"))));
    EXPECT_EQ(estado(), antes);
    EXPECT_EQ(logica->VendaID(), 50);
    EXPECT_EQ(logica->mCliente.IDCliente, 6);

    // A sale that does not exist is an error, and nothing is shown.
    gravador.recibos.clear();
    EXPECT_ANY_THROW(logica->CupomNaoFiscal(4242));
    EXPECT_EQ(gravador.vezes(), 0);
}

// The register's day: two NFC-e sales at two ICMS rates, a card sale, a PIX sale, a cancelled
// one, an open one with a stored payment, a non-fiscal one, a sale of another register, one
// supply and one withdrawal.
class ResumoCaixa : public CupomResumo
{
protected:
    void SetUp() override
    {
        CupomResumo::SetUp();
        // The PIX sale's money lands in the company's own PIX account.
        conta(1, "0");
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET PIX_IDBANCO = 1 WHERE EMPRESA = 1"));
        empresa.DefinirEmpresaAtiva(1);
        empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
        // Register 8, open on another terminal: its sale and withdrawal stay out of the summary.
        executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, ID_VENDEDOR, NOME_TERMINAL, STATUS, "
                                "DATA_ABRE_CAIXA, HORA_ABRE_CAIXA, VLR_ABRE_CAIXA) VALUES (8, 1, 7, 7, 'CAIXA-02', "
                                "'ABERTO', '2025-07-31', '08:00:00', 0)"));
        // With the columns the NFC-e service writes for each outcome.
        const auto nfce = [this](int codigo, const char* status, std::initializer_list<std::pair<const char*, QVariant>> c) {
            venda(codigo, c);
            const QString s = QString::fromLatin1(status);
            const QString enviado = s == u"CONTIGENCIA" ? QStringLiteral("OFFLINE")
                                    : s == u"ABERTO"    ? QStringLiteral("NAO")
                                                        : QStringLiteral("SIM");
            FEstados[codigo] += SituacaoDeTeste::TColunas{{QStringLiteral("TIPO_NF"), QStringLiteral("NFCE"), {}},
                                                          {QStringLiteral("STATUS"), s, {}},
                                                          {QStringLiteral("NFE_TRANSMITIDO"), enviado, {}}};
        };
        nfce(61, "TRANSMITIDO", {{"TOTAL_NF", moeda("100")}, {"VLR_DESCONTO", moeda("5")}, {"VALORRECEBIDO", moeda("120")},
                                 {"VALORDINHEIRO", moeda("100")}, {"TROCO", moeda("20")}});
        item(61, 1, "1", "A", "UN", "1", "105", "100", "N", "18", "18");
        nfce(62, "CONTIGENCIA", {{"TOTAL_NF", moeda("50")}, {"VALORRECEBIDO", moeda("50")}, {"VALORDINHEIRO", moeda("50")}});
        item(62, 1, "2", "B", "UN", "1", "50", "50", "N", "12", "6");
        nfce(63, "TRANSMITIDO", {{"TOTAL_NF", moeda("80")}, {"VALORRECEBIDO", moeda("80")},
                                 {"VALORCARTAOCREDITO", moeda("50")}, {"VALORCARTAODEBITO", moeda("30")}});
        item(63, 1, "3", "C", "UN", "1", "80", "80", "N", "18", "14.40");
        nfce(64, "ABERTO", {{"TOTAL_NF", moeda("40")}, {"VALORRECEBIDO", moeda("40")}, {"VALORDINHEIRO", moeda("40")}});
        item(64, 1, "4", "D", "UN", "1", "40", "40", "N", "18", "7.20");
        nfce(65, "TRANSMITIDO", {{"TOTAL_NF", moeda("30")}, {"VALORRECEBIDO", moeda("30")}, {"VLR_PIX", moeda("30")}});
        item(65, 1, "5", "E", "UN", "1", "30", "30", "N", "12", "3.60");
        nfce(66, "CANCELADO", {{"OPERACAO", QStringLiteral("CANCELADO")}, {"TOTAL_NF", moeda("20")},
                               {"VALORRECEBIDO", moeda("20")}, {"VALORDINHEIRO", moeda("20")}});
        venda(67, {{"STATUS", QStringLiteral("FATURADO")}, {"NFE_TRANSMITIDO", QStringLiteral("NAO")},
                   {"TOTAL_NF", moeda("15")}, {"VALORRECEBIDO", moeda("15")}, {"VALORDINHEIRO", moeda("15")}});
        item(67, 1, "6", "F", "UN", "1", "15", "15", "N", "18", "2.70");
        nfce(68, "TRANSMITIDO", {{"ID_CAIXA", 8}, {"TOTAL_NF", moeda("70")}, {"VALORRECEBIDO", moeda("70")},
                                 {"VALORDINHEIRO", moeda("70")}});
        for (const int codigo : FEstados.keys())
            concluir(codigo);
        // Every concluded sale's payments posted as the conclusion posts them; the cancelled
        // sale's left the register's force with its cancellation.
        for (const int codigo : {61, 62, 63, 65, 66, 67, 68}) {
            TRegistraPgtPDV registro(dm);
            registro.DefinirDaSessao(QStringLiteral("NFCE"), true);
            ASSERT_TRUE(registro.Postar(codigo));
        }
        TCancelamentoFinanceiroVenda::Aplicar(66);
        movimento(7, "SUPRIMENTO", "DINHEIRO", "CREDITO", "50");
        movimento(7, "SANGRIA", "DINHEIRO", "DEBITO", "70");
        movimento(8, "SANGRIA", "DINHEIRO", "DEBITO", "500");
        executar(QStringLiteral("UPDATE CAIXA_MOVIMENTO SET ID_USUARIO = 7"));
    }
};

QStringList resumoEsperado()
{
    return {
            QStringLiteral("RESUMO FINANCEIRO"),
            QStringLiteral("MOVIMENTO DO DIA: 31/07/2025 10:20:30"),
            QString(),
            QStringLiteral("------------------------ TOTALIZADORES -------------------------"),
            QStringLiteral("=Venda Bruta                                           300,00"),
            QStringLiteral("-Descontos                                               5,00"),
            QStringLiteral("-Cancelamentos                                          20,00"),
            QStringLiteral("=Venda Liquida                                         275,00"),
            QStringLiteral(" "),
            QStringLiteral("--------------------------- I C M S ----------------------------"),
            QStringLiteral("TOTALIZADOR                      Imposto          Base Calculo"),
            QStringLiteral("12,00                               9,60                80,00"),
            QStringLiteral("18,00                              35,10               195,00"),
            QStringLiteral("                              ----------         ------------"),
            QStringLiteral("TOTAL                              44,70               275,00"),
            QStringLiteral(" "),
            QStringLiteral("------------------ REGISTRADORES NAO FISCAIS -------------------"),
            QStringLiteral("REFORCO                         0001                    50,00"),
            QStringLiteral("SANGRIA                         0001                    70,00"),
            QStringLiteral("                                                 ------------"),
            QStringLiteral("TOTAL                                                  -20,00"),
            QStringLiteral(" "),
            QStringLiteral("------------------ REGISTRADORES DE PAGAMENTO ------------------"),
            QStringLiteral("Dinheiro                                               165,00"),
            QStringLiteral("TEFPos-Credito                                          50,00"),
            QStringLiteral("TEFPos-Debito                                           30,00"),
            QStringLiteral("PIX                                                     30,00"),
            QStringLiteral("Cheque                                                   0,00"),
            QStringLiteral("Crediario                                                0,00"),
            QStringLiteral("                                                 ------------"),
            QStringLiteral("TOTAL RECEBIDO                                         275,00"),
            QStringLiteral(" "),
            QStringLiteral("---------------------------- GAVETA ----------------------------"),
            QStringLiteral("Dinheiro das vendas                                    165,00"),
            QStringLiteral("+Reforco                                                50,00"),
            QStringLiteral("-Sangria                                                70,00"),
            QStringLiteral("                                                 ------------"),
            QStringLiteral("TOTAL DA GAVETA                                        145,00"),
            QStringLiteral(" "),
            QStringLiteral(" "),
            QStringLiteral(" "),
            QStringLiteral(" "),
            QString(41, u'_'),
            QStringLiteral("Assinatura"),
            QStringLiteral(" "),
            QStringLiteral(" "),
            QStringLiteral(" ")};
}

// The payment lines are the sales' money in force kind by kind, adding up to "Venda Liquida"; the
// drawer is the register's cash in force, as the closing reads it: what the sales kept in cash
// plus the supply less the withdrawal (the opening float apart, the cancelled sale's money gone);
// the cards and PIX count once, in their own lines, and are no cash. The coupons in force count,
// NFC-e (in contingency too) and non-fiscal alike, and the ICMS block covers the same coupons.
TEST_F(ResumoCaixa, TheRegistersSummaryAsAGoldenText)
{
    EXPECT_EQ(texto(logica->GerarResumoCaixa(QStringLiteral("RESUMO"))), texto(resumoEsperado()));
}

// F7 on the sale screen: the summary through the receipt preview, under the company heading
// and its title; the side menu's button does the same.
TEST_F(ResumoCaixa, F7PrintsTheSummaryOnTheReceiptPreview)
{
    logica.reset();
    TFrmPDV pdv(dm);
    pdv.setAttribute(Qt::WA_DeleteOnClose, false);
    pdv.FormCreate();
    pdv.show();
    QApplication::setActiveWindow(&pdv);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&pdv));
    QTest::keyClick(&pdv, Qt::Key_F7);
    ASSERT_EQ(gravador.vezes(), 1) << ultimaMensagem().toStdString();
    const QStringList esperado = QStringList{QString(), QStringLiteral("Loja Modelo Ltda"),
                                             QStringLiteral("CNPJ: 11222333000181 - IE: 131234567"),
                                             QStringLiteral("RUA DAS FLORES, 120 - CENTRO - CUIABA - MT"), QString(),
                                             QStringLiteral(">> RESUMO FINANCEIRO <<"), QString(), QString()} +
                                 resumoEsperado() + QStringList{QStringLiteral(" "), QStringLiteral(" ")};
    EXPECT_EQ(texto(linhasRecibos()), texto(esperado));
    EXPECT_EQ(gravador.ultimo().porta, QStringLiteral("/tmp/impressora"));

    auto* botao = pdv.findChild<QPushButton*>(QStringLiteral("btnResumoCaixa"));
    ASSERT_NE(botao, nullptr);
    EXPECT_EQ(botao->text(), QStringLiteral("Resumo Caixa | F7"));
    botao->click();
    EXPECT_EQ(gravador.vezes(), 2);
    EXPECT_TRUE(tela.messages().isEmpty()) << ultimaMensagem().toStdString();
}

} // namespace
