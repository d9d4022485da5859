// The cash register's printed financial summary: the shape of every line on the 61-column
// receipt and the figures each line takes.

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <gtest/gtest.h>

#include "finance/caixa/TResumoFinanceiro.h"
#include "platform/db/Query.h"
#include "tests/finance/cadastros/CadastrosFinanceirosTeste.h"
#include "tests/support/GravadorRecibo.h"

using namespace Qt::StringLiterals;

namespace {

// Parses pt-BR text, e.g. "1.500,25" with a dot for thousands and a comma for decimals.
Currency Reais(const char* texto)
{
    return Currency::fromText(QString::fromUtf8(texto));
}

// Every field has a value. Sangria, the refund of a receipt and payments are negative, and Cheque
// "0,0049" is below one cent, so it prints 0,00.
TDadosResumoFinanceiro Exemplo()
{
    TDadosResumoFinanceiro d;
    d.VendaTotal = Reais("1.500,25");
    d.VendaDesconto = Reais("12,50");
    d.VendaCancelada = Reais("80,00");
    d.QtdeReforco = 2;
    d.ValorReforco = Reais("150,00");
    d.QtdeSangria = 3;
    d.ValorSangria = Reais("-230,40");
    d.QtdeRecebimento = 1;
    d.ValorRecebimento = Reais("45,10");
    d.QtdeEstornoRecebimento = 1;
    d.ValorEstornoRecebimento = Reais("-10,00");
    d.QtdePagamento = 2;
    d.ValorPagamento = Reais("-60,00");
    d.QtdeEstornoPagamento = 1;
    d.ValorEstornoPagamento = Reais("20,00");
    d.Dinheiro = Reais("1.234,56");
    d.Cartao = Reais("1.234,56");
    d.Cheque = Reais("0,0049");
    return d;
}

// A fixed day with the given clock time, so the day line is predictable.
QDateTime Momento(int h, int m, int s)
{
    return QDateTime(QDate(2026, 3, 7), QTime(h, m, s));
}

} // namespace

TEST(ResumoFinanceiro, PrintsEveryLineInOrderWithItsFigures)
{
    const QStringList l = TResumoFinanceiro::MontarLinhas(Exemplo(), Momento(14, 5, 9));
    const QString b(1, u' ');
    // Worked figures: Venda Bruta 1.592,75 = 1.500,25 + 12,50 + 80,00. The non-fiscal TOTAL -85,30
    // = 150,00 - 230,40 + 45,10 - 10,00 - 60,00 + 20,00. The drawer holds 1.234,56 + 1.234,56 +
    // 0,0049 = 2.469,12. Amount lines are a 50-wide label plus an 11-wide amount; counted lines
    // are 25 + 11 + 15 + 10.
    const QStringList esperado{
        u"RESUMO FINANCEIRO"_s,
        u"MOVIMENTO DO DIA: 07/03/2026 14:05:09"_s,
        QString(),
        QString(24, u'-') + u" TOTALIZADORES "_s + QString(25, u'-'),
        u"=Venda Bruta"_s.leftJustified(50) + u"   1.592,75"_s,
        u"-Descontos"_s.leftJustified(50) + u"      12,50"_s,
        u"-Cancelamentos"_s.leftJustified(50) + u"      80,00"_s,
        u"=Venda Liquida"_s.leftJustified(50) + u"   1.500,25"_s,
        b,
        QString(18, u'-') + u" REGISTRADORES NAO FISCAIS "_s + QString(19, u'-'),
        u"Reforço"_s.leftJustified(25) + u"       0002"_s + QString(15, u' ') + u"    150,00"_s,
        u"Sangria"_s.leftJustified(25) + u"       0003"_s + QString(15, u' ') + u"   -230,40"_s,
        u"Recebimento"_s.leftJustified(25) + u"       0001"_s + QString(15, u' ') + u"     45,10"_s,
        u"Estorno de Recebimento"_s.leftJustified(25) + u"       0001"_s + QString(15, u' ') + u"    -10,00"_s,
        u"Pagamento"_s.leftJustified(25) + u"       0002"_s + QString(15, u' ') + u"    -60,00"_s,
        u"Estorno de Pagamento"_s.leftJustified(25) + u"       0001"_s + QString(15, u' ') + u"     20,00"_s,
        QString(49, u' ') + QString(12, u'-'),
        u"TOTAL"_s.leftJustified(51) + u"    -85,30"_s,
        b,
        QString(18, u'-') + u" REGISTRADORES DE PAGAMENTO "_s + QString(18, u'-'),
        u"Dinheiro"_s.leftJustified(50) + u"   1.234,56"_s,
        u"Cartão"_s.leftJustified(50) + u"   1.234,56"_s,
        u"Cheque"_s.leftJustified(50) + u"       0,00"_s,
        QString(49, u' ') + QString(12, u'-'),
        u"TOTAL DA GAVETA"_s.leftJustified(50) + u"   2.469,12"_s,
        b, b, b,
        QString(41, u'_'),
        u"Assinatura"_s,
        b, b, b,
    };
    EXPECT_EQ(l, esperado);
}

TEST(ResumoFinanceiro, EveryFigureLineIs61AndEveryHead64)
{
    const QStringList l = TResumoFinanceiro::MontarLinhas(Exemplo(), Momento(9, 0, 1));
    int cabecas = 0;
    int figuras = 0;
    // mid(2) skips the title and the day line. The 49-space rule lines don't start with "---", so
    // they count as figure lines of 61.
    for (const QString& linha : l.mid(2)) {
        if (linha.startsWith(u"---")) {
            EXPECT_EQ(linha.size(), TResumoFinanceiro::LarguraSecao) << qPrintable(linha);
            ++cabecas;
        } else if (linha.trimmed().size() > 0 && linha != QString(41, u'_') && linha != u"Assinatura"_s) {
            EXPECT_EQ(linha.size(), TResumoFinanceiro::Largura) << qPrintable(linha);
            ++figuras;
        }
    }
    EXPECT_EQ(cabecas, 3);
    // 4 totaliser lines, 8 non-fiscal lines (six counters, rule, TOTAL) and 5 payment lines (three
    // kinds, rule, TOTAL).
    EXPECT_EQ(figuras, 17);
}

// "MOVIMENTO DO DIA: " in the short-date-and-long-time form: the date alone at midnight.
TEST(ResumoFinanceiro, DayLineCarriesTheClocksMoment)
{
    struct Caso { QTime hora; const char16_t* esperado; };
    const Caso casos[] = {
        {QTime(14, 5, 9), u"MOVIMENTO DO DIA: 07/03/2026 14:05:09"},
        {QTime(0, 0, 0), u"MOVIMENTO DO DIA: 07/03/2026"},
        {QTime(0, 0, 1), u"MOVIMENTO DO DIA: 07/03/2026 00:00:01"},
    };
    for (const Caso& c : casos) {
        // The figures are empty because only the day line is checked.
        const QStringList l = TResumoFinanceiro::MontarLinhas({}, QDateTime(QDate(2026, 3, 7), c.hora));
        EXPECT_EQ(l.at(1), QString::fromUtf16(c.esperado));
    }
}

// Heads fill 64 with the left fill rounded down; too long a label or amount is cut to its
// column, so a line never grows past 61.
TEST(ResumoFinanceiro, HeadsAndColumnsKeepTheirWidths)
{
    // 64 - 2 = 62 dashes split 31/31. For "ABC", 61 dashes split 30 left and 31 right. A
    // 64-character label leaves no dashes.
    EXPECT_EQ(TResumoFinanceiro::Secao(u"AB"_s), QString(31, u'-') + u"AB"_s + QString(31, u'-'));
    EXPECT_EQ(TResumoFinanceiro::Secao(u"ABC"_s), QString(30, u'-') + u"ABC"_s + QString(31, u'-'));
    EXPECT_EQ(TResumoFinanceiro::Secao(QString(64, u'X')), QString(64, u'X'));

    // The 70-character label is cut to 50 and followed by a space, and the amount is cut to fit,
    // so the line stays 61 wide.
    const QString longa = TResumoFinanceiro::LinhaValor(QString(70, u'r'), Reais("12.345.678,90"));
    EXPECT_EQ(longa.size(), 61);
    EXPECT_EQ(longa.left(51), QString(50, u'r') + u' ');
    // The count is right-aligned in 11 columns after the 25-wide label, and 0,005 rounds up to
    // 0,01 (while 0,0049 above rounds to 0,00).
    const QString contada = TResumoFinanceiro::LinhaContada(u"Sangria"_s, 123456, Reais("0,005"));
    EXPECT_EQ(contada.size(), 61);
    EXPECT_EQ(contada.mid(25, 11), u"     123456"_s);
    EXPECT_EQ(contada.right(10), u"      0,01"_s);
}

// The summary's four queries on a register written as the counter writes it, next to a second
// register whose rows must stay out.
class ResumoFinanceiroBanco : public CadastrosFinanceiros
{
protected:
    // Writes no DATA, DC or HISTORICO; EFETIVADO is SIM unless given.
    void movimento(int caixa, const char* tipo, const char* especie, const char* credito, const char* debito,
                   const char* efetivado = "SIM")
    {
        executar(u"INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, TIPO_MOVIMENTO, ESPECIE, VLR_CREDITO, "
                 "VLR_DEBITO, EFETIVADO) VALUES (:C, 1, :T, :E, :VC, :VD, :F)"_s,
                 {{"C", caixa}, {"T", QString::fromUtf8(tipo)}, {"E", QString::fromUtf8(especie)},
                  {"VC", QVariant::fromValue(Reais(credito))}, {"VD", QVariant::fromValue(Reais(debito))},
                  {"F", QString::fromUtf8(efetivado)}});
    }
    // A sale in one of the states the program writes: STATUS, OPERACAO and NFE_TRANSMITIDO.
    void venda(int caixa, const char* status, const char* operacao, const char* transmitido, const char* total,
               const char* desconto)
    {
        // TIPO_NF is PDV only for FATURADO, otherwise NFCE; EMISSAO is the database's current
        // date.
        executar(u"INSERT INTO VENDAS (EMPRESA, ID_CAIXA, STATUS, OPERACAO, NFE_TRANSMITIDO, TIPO_NF, TOTAL_NF, "
                 "VLR_DESCONTO, EMISSAO) VALUES (1, :C, :S, :O, :N, :TIPO, :T, :D, CURRENT_DATE)"_s,
                 {{"C", caixa}, {"S", QString::fromUtf8(status)}, {"O", QString::fromUtf8(operacao)},
                  {"N", QString::fromUtf8(transmitido)},
                  {"TIPO", QByteArrayView(status) == "FATURADO" ? u"PDV"_s : u"NFCE"_s},
                  {"T", QVariant::fromValue(Reais(total))}, {"D", QVariant::fromValue(Reais(desconto))}});
    }
    // A sum the test writes itself, as pt-BR text with two decimals.
    QString soma(const QString& expressao, const QString& filtro)
    {
        // The expression and filter are pasted into the SQL. COALESCE makes a filter matching no
        // row give 0, and toText gives two decimals.
        Query q(dm.DBConexao, u"SELECT COALESCE(SUM("_s + expressao + u"), 0) FROM "_s + filtro);
        q.open();
        return q.field(0).asCurrency().toText();
    }
};

TEST_F(ResumoFinanceiroBanco, FiguresEqualTheRegistersOwnSums)
{
    executar(u"INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS) VALUES (7, 1, 1, 'T1', 'ABERTO')"_s);
    // Register 8 carries rows of every kind so that any leak into register 7's figures shows.
    executar(u"INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS) VALUES (8, 1, 2, 'T2', 'ABERTO')"_s);
    movimento(7, "ABERTURA", "DINHEIRO", "50,00", "0");
    movimento(7, "SUPRIMENTO", "DINHEIRO", "20,1234", "0");
    // "REFOCO" is written as the program writes it; it counts as a reforço, as the filter below
    // lists.
    movimento(7, "REFOCO", "DINHEIRO", "5,00", "0");
    movimento(7, "SALDO INICIAL", "DINHEIRO", "1,00", "0");
    movimento(7, "SANGRIA", "DINHEIRO", "0", "30,00");
    movimento(7, "SANGRIA", "DINHEIRO", "0", "0,3333");
    movimento(7, "DUPLICATA-RE", "DINHEIRO", "12,3456", "0");
    // Not efetivado, so it stays out of the receipts.
    movimento(7, "DUPLICATA-RE", "DINHEIRO", "9,00", "0", "NAO");
    // A receipt in CHEQUE is left out of the receipt figures, as the count of 1 shows.
    movimento(7, "DUPLICATA-RE", "CHEQUE", "8,00", "0");
    movimento(7, "VENDA", "DINHEIRO", "100,00", "0");
    movimento(7, "PAGAMENTO", "DINHEIRO", "0", "15,00");
    movimento(8, "PAGAMENTO", "DINHEIRO", "0", "4,00");
    movimento(8, "SUPRIMENTO", "DINHEIRO", "70,00", "0");
    movimento(8, "SANGRIA", "DINHEIRO", "0", "7,00");
    movimento(8, "DUPLICATA-RE", "DINHEIRO", "6,00", "0");
    // In force: an NFC-e authorised, one in contingency, a non-fiscal sale. Not: an open sale,
    // a cancelled one, another register's.
    venda(7, "TRANSMITIDO", "SAIDA", "SIM", "100,1234", "5,00");
    venda(7, "CONTIGENCIA", "SAIDA", "OFFLINE", "59,90", "0,10");
    venda(7, "FATURADO", "SAIDA", "NAO", "33,00", "1,00");
    venda(7, "ABERTO", "SAIDA", "NAO", "25,00", "0");
    venda(7, "CANCELADO", "CANCELADO", "SIM", "40,00", "2,00");
    venda(8, "TRANSMITIDO", "SAIDA", "SIM", "500,00", "0");

    TDadosResumoFinanceiro d;
    d.Dinheiro = Reais("1,00");
    // Dinheiro is preset to 1,00 and is expected unchanged after Consultar.
    TResumoFinanceiro::Consultar(dm.DBConexao, 7, d);

    // 100,1234 + 59,90 + 33,00; discounts 5,00 + 0,10 + 1,00.
    EXPECT_EQ(d.VendaTotal.toText(), u"193,02"_s);
    EXPECT_EQ(d.VendaDesconto.toText(), u"6,10"_s);
    // Only the CANCELADO sale, 40,00; the ABERTO sale and register 8's sale count nowhere.
    EXPECT_EQ(d.VendaCancelada.toText(), u"40,00"_s);
    EXPECT_EQ(d.QtdeReforco, 4);
    // 50,00 + 20,1234 + 5,00 + 1,00 = 76,1234, shown as 76,12.
    EXPECT_EQ(d.ValorReforco.toText(), u"76,12"_s);
    EXPECT_EQ(d.ValorReforco.toText(),
              soma(u"VLR_CREDITO - VLR_DEBITO"_s, u"CAIXA_MOVIMENTO WHERE ID_CAIXA = 7 AND TIPO_MOVIMENTO IN "
                                                  "('ABERTURA', 'SUPRIMENTO', 'REFOCO', 'SALDO INICIAL')"_s));
    EXPECT_EQ(d.QtdeSangria, 2);
    // 30,00 + 0,3333 debits give -30,3333, shown as -30,33.
    EXPECT_EQ(d.ValorSangria.toText(), u"-30,33"_s);
    EXPECT_EQ(d.QtdeRecebimento, 1);
    // 12,3456 rounds to 12,35.
    EXPECT_EQ(d.ValorRecebimento.toText(), u"12,35"_s);
    EXPECT_EQ(d.QtdePagamento, 1);
    EXPECT_EQ(d.ValorPagamento.toText(), u"-15,00"_s);
    EXPECT_EQ(d.Dinheiro.toText(), u"1,00"_s);

    // The printed lines carry the same figures; "=Venda Bruta" adds cancellations and discounts.
    const QStringList l = TResumoFinanceiro::MontarLinhas(d, Momento(14, 5, 9));
    // Venda Bruta: 193,0234 + 6,10 + 40,00 = 239,1234, shown as 239,12 in the last 10 columns.
    EXPECT_EQ(l.at(4).right(10), u"    239,12"_s);
    EXPECT_EQ(l.at(17).right(10), u"     43,14"_s);

    TDadosResumoFinanceiro vazio;
    // A register with no rows leaves every count and value at zero.
    TResumoFinanceiro::Consultar(dm.DBConexao, 99, vazio);
    EXPECT_EQ(vazio.VendaTotal, Currency());
    EXPECT_EQ(vazio.QtdeReforco + vazio.QtdeSangria + vazio.QtdeRecebimento + vazio.QtdeEstornoRecebimento
                  + vazio.QtdePagamento + vazio.QtdeEstornoPagamento,
              0);
    EXPECT_EQ(vazio.ValorSangria, Currency());
}

TEST_F(ResumoFinanceiroBanco, PrintHandsHeaderTitleAndTextToTheReceiptPreview)
{
    const QStringList resumo = TResumoFinanceiro::MontarLinhas(Exemplo(), Momento(14, 5, 9));
    // The recorder captures previews while it is in scope, so it must be made before Imprimir.
    GravadorRecibo gravador;
    TResumoFinanceiro::Imprimir(resumo);

    ASSERT_EQ(gravador.vezes(), 1);
    const TDadosEmpresa& e = empresa.DadosEmpresa();
    ASSERT_FALSE(e.RAZAO_SOCIAL.isEmpty());
    // Blank line, company name, CNPJ and IE, address parts joined by " - ", blank, title, two
    // blanks, the summary as one newline-joined text, then two single-space lines.
    const QStringList esperado{
        QString(), e.RAZAO_SOCIAL,
        u"CNPJ: "_s + e.CNPJ + u" - IE: "_s + e.INSC_ESTADUAL,
        QStringList{e.END_ENDERECO, e.END_BAIRRO, e.END_CIDADE, e.END_UF}.join(u" - "_s),
        QString(), u">> RESUMO FINANCEIRO <<"_s, QString(), QString(), resumo.join(u'\n'), u" "_s, u" "_s};
    EXPECT_EQ(gravador.ultimo().texto, esperado);
}
