// Withdrawals and supplies on a real database, through the logic the two windows drive: cash-only
// register balance, the checks in order, the operator's password, both sides of the movement,
// the supply from a short safe, the receipts, and no password anywhere it could be read.

#include <gtest/gtest.h>

#include "platform/db/Query.h"
#include "pos/caixa/TImpressaoHelper.h"
#include "pos/caixa/TMovimentoCaixaLogica.h"
#include "tests/pos/caixa/CaixaTeste.h"

namespace {

using TOperacao = TMovimentoCaixaLogica::TOperacao;
using TTipo = TMovimentoCaixaLogica::TTipo;
using TCampo = TMovimentoCaixaLogica::TCampo;

// Every test here starts with safe 1 holding 1000, account 4 holding 100, and a shift opened with
// 100. That shift has a cash credit of 50 and a credit-card credit of 80. The drawer's cash is
// therefore 100 + 50 = 150.
class SangriaSuprimento : public CaixaTeste
{
protected:
    void SetUp() override
    {
        CaixaTeste::SetUp();
        cofre(1, "1000");
        conta(4, "100");
        FCaixa = turno("100");
        movimento(FCaixa, "A VISTA", "DINHEIRO", "CREDITO", "50");
        movimento(FCaixa, "CARTÃO CRÉDITO", "C-CREDITO", "CREDITO", "80");
    }
    // The window's steps: created, shown, the fields typed, F2.
    bool concluir(TOperacao operacao, const QString& valor, const QString& senha = QStringLiteral("SEGREDO"),
                  TTipo tipo = TTipo::Cofre, int escolha = -1)
    {
        // concluir runs the window's steps in order. AoCriar fills the lists. CarregarOperador
        // finds operator and register, and a false result ends the run as the window would. The
        // type and choice are then set, the texts assigned, and Concluir called.
        TMovimentoCaixaLogica logica(dm, operacao);
        logica.AoCriar();
        if (!logica.CarregarOperador())
            return false;
        // The safe is already the type chosen after AoCriar, so SelecionarTipo is called only for
        // the bank.
        if (tipo != TTipo::Cofre)
            logica.SelecionarTipo(tipo);
        // escolha -1 keeps the entry selected by default. An escolha of 0 means no destination,
        // which the SemDestino case below expects to be refused.
        if (escolha >= 0)
            logica.CaixaBancoID = escolha;
        logica.ValorTexto = valor;
        logica.Senha = senha;
        const bool ok = logica.Concluir();
        // The focused field is recorded after success as well as after refusal, so each test can
        // check where the window would leave the cursor.
        FFoco = logica.CampoEmFoco();
        return ok;
    }
    // Rows are counted across the three movement tables. Safe movements count only where the
    // fixture's movimentosPostados() condition holds. The tests expect 3 while nothing has been
    // written beyond SetUp.
    int movimentos()
    {
        return valorInteiro(QStringLiteral("SELECT (SELECT COUNT(*) FROM CAIXA_MOVIMENTO) + (SELECT COUNT(*) FROM"
                                           " COFRE_MOVIMENTO WHERE %1) + (SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO)"
                                           " FROM RDB$DATABASE")
                                .arg(movimentosPostados()));
    }

    // FCaixa is the shift created in SetUp. FFoco stays Nenhum until concluir has run once.
    int FCaixa = 0;
    TCampo FFoco = TCampo::Nenhum;
};

TEST_F(SangriaSuprimento, AWithdrawalOfTheWholeCashEmptiesTheDrawerAndCardTakingsStayOut)
{
    // 100 opening + 50 cash; the 80 on a credit card never was in the drawer.
    EXPECT_FALSE(concluir(TOperacao::Sangria, QStringLiteral("150,01")));
    // 150,01 exceeds the 150,00 in cash by one cent. The message shows the balance, the amount and
    // the negative result, -0,01.
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("❌ SALDO INSUFICIENTE!\r\n\r\n💰 Saldo Atual: R$ 150,00\r\n"
                                               "💸 Valor da Sangria: R$ 150,01\r\n⚠️  Saldo Final: R$ -0,01 (NEGATIVO)\r\n\r\n"
                                               "🚫 Não é possível realizar sangria com saldo negativo."));
    // The refused withdrawal wrote no movement anywhere.
    EXPECT_EQ(movimentos(), 3);

    ASSERT_TRUE(concluir(TOperacao::Sangria, QStringLiteral("150,00"))) << ultimaMensagem().toStdString();
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Sangria realizada com sucesso!"));
    // m is the newest register movement, the withdrawal just made. The safe's credit below cites
    // it as "Mov %2".
    const QString m = linhas(QStringLiteral("SELECT MAX(CODIGO) FROM CAIXA_MOVIMENTO")).value(0);
    EXPECT_EQ(linhas(QStringLiteral("SELECT ID_CAIXA, EMPRESA, HORA_MOVIMENTO, TIPO_MOVIMENTO, HISTORICO, DC, VLR_DEBITO,"
                                    " EFETIVADO, STATUS_MOVIMENTO, ESTORNADO, ID_USUARIO, ESPECIE, OBSERVACOES"
                                    " FROM CAIXA_MOVIMENTO WHERE CODIGO = :M"),
                     {{"M", m.toInt()}}),
              QStringList{QStringLiteral("%1|1|10:20:30|SANGRIA|SANGRIA - Retirada de R$ 150,00 para 1 - COFRE Nº 1|DEBITO|"
                                         "150|SIM|ATIVO|NAO|7|DINHEIRO|Sangria de caixa - Excesso de numerário")
                              .arg(FCaixa)});
    EXPECT_EQ(linhas(QStringLiteral("SELECT VLR_SANGRIA, QTD_SANGRIAS, VLR_CAIXA_DINHEIRO FROM CAIXA")),
              QStringList{QStringLiteral("150|1|-150")});
    EXPECT_EQ(linhas(QStringLiteral("SELECT ID_COFRE, ID_USUARIO, DATA_LANCAMENTO, HORA_MOVIMENTO, HISTORICO, DC, VL_CREDITO,"
                                    " ID_EMPRESA, ESPECIE, ID_CAIXA, TIPO_MOVIMENTO, STATUS_MOVIMENTO, OBSERVACOES"
                                    " FROM COFRE_MOVIMENTO WHERE ") + movimentosPostados()),
              QStringList{QStringLiteral("1|7|31/07/2025|10:20:30|SANGRIA RECEBIDA - Caixa ID %1 - Mov %2|CREDITO|150|1|"
                                         "DINHEIRO|%1|SANGRIA|ATIVO|Recebimento de sangria de caixa")
                              .arg(FCaixa)
                              .arg(m)});
    // The safe gains the withdrawal: 1000 + 150 = 1150, with one withdrawal counted.
    EXPECT_EQ(linhas(QStringLiteral("SELECT SALDO_FINAL, TOTAL_SANGRIAS, QTD_SANGRIAS, VALOR_DINHEIRO FROM COFRE")),
              QStringList{QStringLiteral("1150|150|1|1150")});
    // Nothing is left in the drawer.
    EXPECT_FALSE(concluir(TOperacao::Sangria, QStringLiteral("0,01")));
    // After the whole 150 left, even one cent is refused, and the balance shown is 0,00.
    EXPECT_TRUE(ultimaMensagem().contains(QStringLiteral("Saldo Atual: R$ 0,00"))) << ultimaMensagem().toStdString();
    EXPECT_TRUE(linhasArquivoSistema().join(u'\n').contains(
        QStringLiteral("Sangria de R$ 150,00 do caixa %1 para 1 - COFRE Nº 1").arg(FCaixa)));
}

// One refusal case. escolha is passed to concluir as the destination index. mensagem is the
// expected last message, and foco is the field expected to hold the focus afterwards.
struct CasoRecusa
{
    const char* nome;
    const char* valor;
    const char* senha;
    int escolha;
    const char* mensagem;
    TCampo foco;
};

class Recusas : public SangriaSuprimento, public ::testing::WithParamInterface<CasoRecusa>
{
};

TEST_P(Recusas, EachCheckInItsOrderWritesNothing)
{
    const CasoRecusa& c = GetParam();
    // Every case must refuse the withdrawal and the supply alike, with the same message and focus.
    // Each case gets past the other checks it could trip, so the message shows which check refused
    // it.
    for (TOperacao operacao : {TOperacao::Sangria, TOperacao::Suprimento}) {
        EXPECT_FALSE(concluir(operacao, QString::fromLatin1(c.valor), QString::fromLatin1(c.senha), TTipo::Cofre, c.escolha));
        EXPECT_EQ(ultimaMensagem(), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(FFoco, c.foco);
    }
    // No case may write any movement or change the safe's 1000.
    EXPECT_EQ(movimentos(), 3);
    EXPECT_EQ(linhas(QStringLiteral("SELECT SALDO_FINAL FROM COFRE")), QStringList{QStringLiteral("1000")});
}

// The last argument names each instance after its case, for example
// Concluir/Recusas.EachCheckInItsOrderWritesNothing/SenhaVazia.
INSTANTIATE_TEST_SUITE_P(
    Concluir, Recusas,
    ::testing::Values(CasoRecusa{"SenhaVazia", "10,00", "   ", -1, "Informe o campo Senha", TCampo::Senha},
                      CasoRecusa{"ValorZero", "0,00", "SEGREDO", -1, "Informe o campo Valor", TCampo::Valor},
                      CasoRecusa{"ValorIlegivel", "abc", "SEGREDO", -1,
                                 "Valor \"abc\" inválido: digite apenas números, \",\" para os centavos e \".\" para os milhares.",
                                 TCampo::Valor},
                      CasoRecusa{"SenhaErrada", "10,00", "ERRADA", -1, "Senha incorreta.", TCampo::Senha},
                      CasoRecusa{"SemDestino", "10,00", "SEGREDO", 0, "Selecione o BANCO ou COFRE.", TCampo::CaixaBanco}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// The password must match character for character: blanks around it or a change of case are
// refused. A mixed-case hash set through TSenhaUsuario must keep its case too. The refusal leaves
// the SENHA_INCORRETA marker in the logs, but no tried password.
TEST_F(SangriaSuprimento, ThePasswordMatchesExactlyAsTypedAndIsNeverWrittenAnywhere)
{
    // As the login compares it: no trimming, no capitals tried.
    for (const char* outra : {" SEGREDO ", "segredo"}) {
        EXPECT_FALSE(concluir(TOperacao::Sangria, QStringLiteral("10,00"), QLatin1String(outra))) << outra;
        EXPECT_EQ(ultimaMensagem(), QStringLiteral("Senha incorreta."));
    }
    ASSERT_TRUE(concluir(TOperacao::Sangria, QStringLiteral("10,00"), QStringLiteral("SEGREDO"))) << ultimaMensagem().toStdString();
    // The first administrator's password keeps its case.
    executar(QStringLiteral("UPDATE CAD_USUARIO SET SENHA = :S WHERE CODIGO = 7"),
             {{"S", TSenhaUsuario::GerarHashSenha(QStringLiteral("Chave-Mista"))}});
    EXPECT_FALSE(concluir(TOperacao::Suprimento, QStringLiteral("10,00"), QStringLiteral("chave-mista")));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Senha incorreta."));
    ASSERT_TRUE(concluir(TOperacao::Suprimento, QStringLiteral("10,00"), QStringLiteral("Chave-Mista")));

    // The system file, message lines, message texts and system log are joined, so one search
    // covers every place where text is kept.
    const QString tudo = linhasArquivoSistema().join(u'\n') + linhasMensagens().join(u'\n') + textosMensagens().join(u'\n')
                         + linhasLogSistema().join(u'\n');
    EXPECT_TRUE(tudo.contains(QStringLiteral("SENHA_INCORRETA")));
    // The search is case sensitive, so each spelling of both passwords is checked on its own.
    for (const char* senha : {"segredo", "SEGREDO", "chave-mista", "Chave-Mista"})
        EXPECT_FALSE(tudo.contains(QLatin1String(senha), Qt::CaseSensitive)) << senha;
}

// A bank withdrawal of 60 credits account 4 from 100 to 160. A bank supply of 25,50 then debits it
// from 160 to 134,5. Each movement stores both the balance before and the balance after it.
TEST_F(SangriaSuprimento, BothSidesOfABankWithdrawalAndABankSupply)
{
    ASSERT_TRUE(concluir(TOperacao::Sangria, QStringLiteral("60,00"), QStringLiteral("SEGREDO"), TTipo::Banco))
        << ultimaMensagem().toStdString();
    ASSERT_TRUE(concluir(TOperacao::Suprimento, QStringLiteral("25,50"), QStringLiteral("SEGREDO"), TTipo::Banco))
        << ultimaMensagem().toStdString();
    // The bank's credit history cites the withdrawal's register movement by code, as the safe's
    // credit does.
    const QString m = linhas(QStringLiteral("SELECT CODIGO FROM CAIXA_MOVIMENTO WHERE TIPO_MOVIMENTO = 'SANGRIA'")).value(0);
    EXPECT_EQ(linhas(QStringLiteral("SELECT DC, VLR_CREDITO, VLR_DEBITO, SALDO_ANTERIOR, SALDO_ATUAL, HISTORICO, OBSERVACOES,"
                                    " DATA, EFETIVADO, ID_USUARIO FROM CONTA_CORRENTE_MOVIMENTO ORDER BY CODIGO")),
              (QStringList{QStringLiteral("CREDITO|60|0|100|160|SANGRIA RECEBIDA - Caixa ID %1 - Mov %2|"
                                          "Recebimento de sangria de caixa|31/07/2025|SIM|7")
                               .arg(FCaixa)
                               .arg(m),
                           QStringLiteral("DEBITO|0|25,5|160|134,5|SUPRIMENTO - Retirada de R$ 25,50 para Caixa ID %1|"
                                          "Suprimento de caixa - Reforço de numerário|31/07/2025|SIM|7")
                               .arg(FCaixa)}));
    EXPECT_EQ(linhas(QStringLiteral("SELECT SALDO FROM CONTA_CORRENTE")), QStringList{QStringLiteral("134,5")});
    EXPECT_EQ(linhas(QStringLiteral("SELECT TIPO_MOVIMENTO, DC, VLR_CREDITO, VLR_DEBITO, HISTORICO, OBSERVACOES FROM"
                                    " CAIXA_MOVIMENTO WHERE TIPO_MOVIMENTO = 'SUPRIMENTO'")),
              QStringList{QStringLiteral("SUPRIMENTO|CREDITO|25,5|0|SUPRIMENTO RECEBIDO - Entrada de R$ 25,50 de 4 - LOJA - Ag:"
                                         " 0001 Cc: 12345|Recebimento de suprimento - Reforço de numerário")});
    // Both operations are counted once each in the register's totals.
    EXPECT_EQ(linhas(QStringLiteral("SELECT VLR_SANGRIA, QTD_SANGRIAS, VLR_SUPRIMENTO, QTD_SUPRIMENTOS, VLR_CAIXA_DINHEIRO"
                                    " FROM CAIXA")),
              QStringList{QStringLiteral("60|1|25,5|1|-34,5")});
}

// The safe's cash never goes below zero: a supply it cannot give is refused without a question.
TEST_F(SangriaSuprimento, ASupplyFromAShortSafeIsRefused)
{
    // A safe holding 30 in money: its opening credit was 30.
    executar(QStringLiteral("UPDATE COFRE SET SALDO_FINAL = 30, VALOR_DINHEIRO = 30"));
    executar(QStringLiteral("UPDATE COFRE_MOVIMENTO SET VL_CREDITO = 30 WHERE ID_COFRE = 1"));
    // The safe holds 30 in cash, so a supply of 50 would leave 30 - 50 = -20.
    EXPECT_FALSE(concluir(TOperacao::Suprimento, QStringLiteral("50,00")));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("O dinheiro do cofre ficará NEGATIVO!\r\n\r\nSaldo em dinheiro: R$ 30,00\r\n"
                                               "Valor do Suprimento: R$ 50,00\r\nSaldo final: R$ -20,00\r\n\r\n"
                                               "Não é possível retirar do cofre mais dinheiro do que há nele."));
    // The refusal is a plain message: no YESNO question may have been shown for it.
    for (const auto& m : tela.messages())
        EXPECT_NE(m.buttons, QStringLiteral("YESNO")) << m.text.toStdString();
    EXPECT_EQ(FFoco, TCampo::Valor);
    EXPECT_EQ(movimentos(), 3);
    EXPECT_EQ(linhas(QStringLiteral("SELECT SALDO_FINAL, TOTAL_SUPRIMENTOS, QTD_SUPRIMENTOS, VALOR_DINHEIRO FROM COFRE")),
              QStringList{QStringLiteral("30|0|0|30")});
    // What the safe holds it gives.
    tela.clear();
    ASSERT_TRUE(concluir(TOperacao::Suprimento, QStringLiteral("30,00"))) << ultimaMensagem().toStdString();
    EXPECT_EQ(linhas(QStringLiteral("SELECT DC, VL_DEBITO, HISTORICO, TIPO_MOVIMENTO, ID_CAIXA, OBSERVACOES FROM COFRE_MOVIMENTO"
                                    " WHERE ") + movimentosPostados()),
              QStringList{QStringLiteral("DEBITO|30|SUPRIMENTO - Retirada de R$ 30,00 para Caixa ID %1|SUPRIMENTO|%1|"
                                         "Suprimento de caixa - Reforço de numerário")
                              .arg(FCaixa)});
    // Giving exactly the 30 it holds brings both the balance and the cash of the safe to zero.
    EXPECT_EQ(linhas(QStringLiteral("SELECT SALDO_FINAL, VALOR_DINHEIRO FROM COFRE")), QStringList{QStringLiteral("0|0")});

}

TEST_F(SangriaSuprimento, WithoutAnOpenRegisterTheWindowEnds)
{
    executar(QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO'"));
    TMovimentoCaixaLogica logica(dm, TOperacao::Sangria);
    logica.AoCriar();
    EXPECT_FALSE(logica.CarregarOperador());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Não há caixa aberto para este operador."));

    // The cash book's case: the operator's open register on another terminal.
    const int outro = turno("10", QStringLiteral("CAIXA-09"));
    TMovimentoCaixaLogica retaguarda(dm, TOperacao::Suprimento);
    retaguarda.AoCriar();
    EXPECT_TRUE(retaguarda.CarregarOperador());
    EXPECT_EQ(retaguarda.FIDCaixa, outro);

    // The operator is deleted while the register is open, so the refusal can come only from the
    // missing operator.
    executar(QStringLiteral("DELETE FROM CAD_USUARIO WHERE CODIGO = 7"));
    TMovimentoCaixaLogica semUsuario(dm, TOperacao::Sangria);
    semUsuario.AoCriar();
    EXPECT_FALSE(semUsuario.CarregarOperador());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Operador(a) de caixa não encontrado."));
}

TEST_F(SangriaSuprimento, TheListsComeFromTheBanksAndSafesOfTheCompany)
{
    // Safe 2, given 2 as its last argument, closed safe 3 and inactive account 5 must all stay
    // out. Each list keeps only the one entry from SetUp.
    cofre(2, "0", "ABERTO", 2);
    cofre(3, "0", "FECHADO");
    conta(5, "0");
    executar(QStringLiteral("UPDATE CONTA_CORRENTE SET ATIVO = 'NAO' WHERE CODIGO = 5"));
    TMovimentoCaixaLogica logica(dm, TOperacao::Sangria);
    logica.AoCriar();
    EXPECT_EQ(logica.Tipo, TTipo::Cofre);
    EXPECT_EQ(logica.TextoEscolhido(), QStringLiteral("1 - COFRE Nº 1"));
    EXPECT_EQ(logica.ListaAtual().size(), 1);
    logica.SelecionarTipo(TTipo::Banco);
    EXPECT_EQ(logica.TextoEscolhido(), QStringLiteral("4 - LOJA - Ag: 0001 Cc: 12345"));
    EXPECT_EQ(logica.ListaAtual().size(), 1);
}

// Receipts ----------------------------------------------------------------------------------------

struct CasoTexto
{
    const char* nome;
    QString obtido;
    QString esperado;
};

// Centering pads only on the left: (10 - 3) / 2 = 3 blanks before "ABC". Longer text is cut to the
// width. FormatarLinhaDupla fills the width, for example 5 + 4 blanks + 3 = 12. When the two parts
// do not fit, it keeps one blank and cuts the right part: 8 + 1 + 3. PadRight keeps the start and
// PadLeft keeps the end. A word longer than the wrap width gets a line of its own.
TEST(ImpressaoHelper, TextOperations)
{
    using H = TImpressaoHelper;
    const QList<CasoTexto> casos{
        {"Separadora", H::LinhaSeparadora(5, u'='), QStringLiteral("=====")},
        {"CentroSoAEsquerda", H::CentralizarTexto(QStringLiteral("ABC"), 10), QStringLiteral("   ABC")},
        {"CentroCorta", H::CentralizarTexto(QStringLiteral("ABCDEFG"), 4), QStringLiteral("ABCD")},
        {"CentroLarguraExata", H::CentralizarTexto(QStringLiteral("ABCD"), 4), QStringLiteral("ABCD")},
        {"LinhaDupla", H::FormatarLinhaDupla(QStringLiteral("Nome:"), QStringLiteral("ANA"), 12), QStringLiteral("Nome:    ANA")},
        {"LinhaDuplaUmBrancoAoMenos", H::FormatarLinhaDupla(QStringLiteral("Esquerda"), QStringLiteral("Direita"), 12),
         QStringLiteral("Esquerda Dir")},
        {"Moeda", H::FormatarMoeda(Currency::fromText(u"1.234,56")), QStringLiteral("R$ 1.234,56")},
        {"MoedaZero", H::FormatarMoeda(Currency()), QStringLiteral("R$ 0,00")},
        {"PadRight", H::PadRight(QStringLiteral("AB"), 4), QStringLiteral("AB  ")},
        {"PadRightCorta", H::PadRight(QStringLiteral("ABCDEF"), 4), QStringLiteral("ABCD")},
        {"PadLeft", H::PadLeft(QStringLiteral("AB"), 4), QStringLiteral("  AB")},
        {"PadLeftGuardaOFim", H::PadLeft(QStringLiteral("ABCDEF"), 4), QStringLiteral("CDEF")},
        {"Quebra", H::QuebrarTexto(QStringLiteral("um dois tres quatro"), 8).join(u'|'), QStringLiteral("um dois|tres|quatro")},
        {"PalavraLonga", H::QuebrarTexto(QStringLiteral("a supercalifragilistico b"), 6).join(u'|'),
         QStringLiteral("a|supercalifragilistico|b")},
    };
    for (const CasoTexto& c : casos)
        EXPECT_EQ(c.obtido, c.esperado) << c.nome;
}

TEST_F(SangriaSuprimento, GoldenReceiptsOfBothKindsThroughThePreview)
{
    // The clock is fixed so that the receipt's date and time lines can be compared exactly.
    relogio.set(QDateTime(QDate(2025, 7, 31), QTime(10, 20, 30)));
    ASSERT_TRUE(concluir(TOperacao::Sangria, QStringLiteral("150,00")));
    relogio.set(QDateTime(QDate(2025, 7, 31), QTime(11, 5, 0)));
    ASSERT_TRUE(concluir(TOperacao::Suprimento, QStringLiteral("1.034,56")));
    ASSERT_EQ(recibos.size(), 2);
    for (const Recibo& r : recibos) {
        // The port and printer model must reach the preview unchanged for both receipts.
        EXPECT_EQ(r.porta, QStringLiteral("/tmp/impressora"));
        EXPECT_EQ(r.modelo, TFisPosPrinterModelo::ppEscPosEpson);
    }
    EXPECT_EQ(recibos.at(0).titulo, QStringLiteral("Comprovante de Sangria"));
    EXPECT_EQ(recibos.at(1).titulo, QStringLiteral("Comprovante de Suprimento"));
    // "Nº Operacao" is the movement's own code; the register is the one the money left or entered.
    const QString n = QString::number(
        valorInteiro(QStringLiteral("SELECT MAX(CODIGO) FROM CAIXA_MOVIMENTO WHERE TIPO_MOVIMENTO = 'SANGRIA'")));
    const QString m = QString::number(
        valorInteiro(QStringLiteral("SELECT MAX(CODIGO) FROM CAIXA_MOVIMENTO WHERE TIPO_MOVIMENTO = 'SUPRIMENTO'")));
    const QString caixa = QStringLiteral("CAIXA %1").arg(FCaixa);
    // "Nº Operacao:" is 12 characters, so the code is right-aligned in 48 - 12 - its length
    // blanks; a code "15" gets 34. Centering rounds down: "R$ 150,00" gets (48 - 9) / 2 = 19
    // blanks. The withdrawal's origin is the register, and its destination is the safe.
    const QString sangria = QStringLiteral(
        "\r\n"
        "================================================\r\n"
        "             COMPROVANTE DE SANGRIA\r\n"
        "================================================\r\n"
        "\r\n"
        "                Loja Modelo Ltda\r\n"
        "              CNPJ: 11222333000181\r\n"
        "\r\n"
        "------------------------------------------------\r\n"
        "\r\n"
        "Nº Operacao:%1\r\n"
        "Data/Hora:                      31/07/2025 10:20\r\n"
        "\r\n"
        "Operador:                                      7\r\n"
        "Nome:                                        ANA\r\n"
        "\r\n"
        "------------------------------------------------\r\n"
        "\r\n"
        "Origem: %2\r\n"
        "Destino: 1 - COFRE Nº 1\r\n"
        "\r\n"
        "                VALOR DA SANGRIA\r\n"
        "                   R$ 150,00\r\n"
        "\r\n"
        "------------------------------------------------\r\n"
        "\r\n"
        "Motivo:\r\n"
        "Sangria de caixa - Excesso de numerário\r\n"
        "\r\n"
        "------------------------------------------------\r\n"
        "\r\n"
        "\r\n"
        "\r\n"
        "________________________________________\r\n"
        "             Assinatura do Operador\r\n"
        "\r\n"
        "================================================\r\n"
        "               Sistema de Gestão\r\n"
        "              31/07/2025 10:20:30\r\n"
        "================================================\r\n"
        "\r\n"
        "\r\n")
                              .arg(QString(48 - 12 - n.size(), u' ') + n, caixa);
    EXPECT_EQ(recibos.at(0).texto, sangria);
    // The 38 items of the layout, the reason taking five lines.
    EXPECT_EQ(recibos.at(0).texto.count(QStringLiteral("\r\n")), 42);
    // The supply reverses the two ends: the safe is the origin and the register is the
    // destination. The title is centered as (48 - 25) / 2 = 11 blanks and the value line as (48 -
    // 11) / 2 = 18.
    const QStringList suprimento = recibos.at(1).texto.split(QStringLiteral("\r\n"));
    EXPECT_EQ(suprimento.at(2), QStringLiteral("           COMPROVANTE DE SUPRIMENTO"));
    EXPECT_EQ(suprimento.at(10), QStringLiteral("Nº Operacao:%1").arg(QString(48 - 12 - m.size(), u' ') + m));
    EXPECT_EQ(suprimento.at(18), QStringLiteral("Origem: 1 - COFRE Nº 1"));
    EXPECT_EQ(suprimento.at(19), QStringLiteral("Destino: ") + caixa);
    EXPECT_EQ(suprimento.at(21), QStringLiteral("              VALOR DO SUPRIMENTO"));
    EXPECT_EQ(suprimento.at(22), QStringLiteral("                  R$ 1.034,56"));
    EXPECT_EQ(suprimento.at(27), QStringLiteral("Suprimento de caixa - Reforço de numerário"));
    EXPECT_EQ(suprimento.at(38), QStringLiteral("              31/07/2025 11:05:00"));
    // No line of the receipt may exceed the 48 columns of the layout.
    for (const QString& linha : suprimento)
        EXPECT_LE(linha.size(), 48) << linha.toStdString();
}

} // namespace
