// What the NF-e event dialogs accept before anything is sent: the cancellation reason, the
// correction letter's counter, checks, typing filter and one-line text, the voiding range's six
// tests in order, and the correction letters' next sequence from a situation reply.

#include <gtest/gtest.h>

#include "fiscal/notafiscal/RegrasEventosNFe.h"

namespace {

using namespace RegrasEventosNFe;

// Builds n letters cycling through the alphabet, so letras(28) is "a" to "z" followed by "ab"; the
// tests use it for texts of an exact length.
QString letras(int n)
{
    QString t;
    for (int i = 0; i < n; ++i)
        t += QChar(u'a' + i % 26);
    return t;
}

TEST(RegrasEventosNFe, CancellationReasonNeedsSixteenCharacters)
{
    // The 15 letters padded with spaces are refused, so surrounding spaces do not count toward the
    // 16-character minimum; 16 letters give an empty string, meaning accepted.
    EXPECT_EQ(ValidarJustificativaCancelamento(QStringLiteral("   ") + letras(15) + QStringLiteral("   ")),
              QStringLiteral("Escreva uma justificativa válida para o cancelamento da Nota Fiscal.\r\n\r\nO minimo é 16 caracteres."));
    EXPECT_EQ(ValidarJustificativaCancelamento(letras(16)), QString());
}

TEST(RegrasEventosNFe, CorrectionTextCounterChecksAndSentText)
{
    struct Caso
    {
        QString texto;
        int contados;
        const char* caption;
        QColor cor;
        const char* validacao;
    };
    // "abcd\r\nefgh" counts the break as one space: 9 characters.
    const QString quebras = QStringLiteral("primeira linha\r\nsegunda  linha\nterceira");
    // The cases sit on the limits. 14 characters is short and 15 is the minimum. At 1000 the
    // caption already reads LIMIT REACHED but validation still passes, and only 1001 fails. A
    // whitespace-only text counts as 0 and gets the "mandatory" message instead of the "minimum"
    // one.
    const QList<Caso> casos{
        {letras(14), 14, "Caracteres: 14/1000 (mínimo 15 - faltam 1)", QColor(Qt::red),
         "O motivo deve ter no mínimo 15 caracteres!\r\nAtualmente: 14 caracteres (faltam 1)"},
        {letras(15), 15, "Caracteres: 15/1000 (OK)", QColor(Qt::darkGreen), ""},
        {letras(999), 999, "Caracteres: 999/1000 (OK)", QColor(Qt::darkGreen), ""},
        {letras(1000), 1000, "Caracteres: 1000/1000 (LIMITE ATINGIDO)", QColor(0x80, 0, 0), ""},
        {letras(1001), 1001, "Caracteres: 1001/1000 (LIMITE ATINGIDO)", QColor(0x80, 0, 0),
         "O motivo não pode ter mais de 1000 caracteres!\r\nAtualmente: 1001 caracteres"},
        {QStringLiteral("abcd\r\nefgh"), 9, "Caracteres: 9/1000 (mínimo 15 - faltam 6)", QColor(Qt::red),
         "O motivo deve ter no mínimo 15 caracteres!\r\nAtualmente: 9 caracteres (faltam 6)"},
        {quebras, 37, "Caracteres: 37/1000 (OK)", QColor(Qt::darkGreen), ""},
        {QStringLiteral("   \r\n  "), 0, "Caracteres: 0/1000 (mínimo 15 - faltam 15)", QColor(Qt::red),
         "É obrigatório informar o motivo da Carta de Correção!"},
    };
    for (const Caso& c : casos) {
        // The trace shows at most the first 40 characters, which is enough to tell the 999-, 1000-
        // and 1001-letter cases apart.
        SCOPED_TRACE(c.texto.left(40).toStdString());
        EXPECT_EQ(TextoCCe(c.texto).size(), c.contados);
        const TContadorCCe contador = ContadorCCe(c.texto);
        EXPECT_EQ(contador.Caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(contador.Cor, c.cor);
        EXPECT_EQ(ValidarMotivoCCe(c.texto), QString::fromUtf8(c.validacao));
    }
    // What is sent is what was counted: one line, no double space.
    EXPECT_EQ(TextoCCe(quebras), QStringLiteral("primeira linha segunda linha terceira"));
}

TEST(RegrasEventosNFe, CorrectionTypingFilter)
{
    // What the event's schema takes: º, ° and ª among them.
    for (const char16_t c : {u'a', u'Z', u' ', u'~', u'ç', u'É', u'À', u'ÿ', u'º', u'°', u'ª', char16_t(8), char16_t(13)})
        EXPECT_TRUE(AceitaCaractereCCe(QChar(c))) << int(c);
    for (const char16_t c : {char16_t(9), char16_t(10), char16_t(0x7F), char16_t(0x85), u'€', u'“'})
        EXPECT_FALSE(AceitaCaractereCCe(QChar(c))) << int(c);
}

TEST(RegrasEventosNFe, VoidingTestsInOrder)
{
    using C = TCampoInutilizacao;
    const QString boa = QStringLiteral("NUMERACAO PULADA POR FALHA");
    struct Caso
    {
        TPedidoInutilizacao pedido;
        QString mensagem;
        bool erro;
        C foco;
    };
    // The fields are year, series, first number, last number and reason. Each case is valid in
    // every check that runs before the one it targets, which fixes the order: reason, first
    // number, last number, range, series, year. Only the reason failure sets Erro. The years 2010
    // and 2050 and a range with equal ends are accepted.
    const QList<Caso> casos{
        {{2025, 1, 1, 1, QStringLiteral("  curta demais  ")}, // 12 after trimming; everything else wrong too
         QStringLiteral("JUSTIFICATIVA INVÁLIDA!\r\n\r\nA justificativa deve ter no mínimo 15 caracteres.\r\n\r\n"
                        "Caracteres informados: 12\r\nCaracteres necessários: 15"),
         true, C::Justificativa},
        {{1900, 0, 0, 0, boa}, QStringLiteral("Número inicial deve ser maior que zero!"), false, C::NumeroInicial},
        {{1900, 0, 5, 0, boa}, QStringLiteral("Número final deve ser maior que zero!"), false, C::NumeroFinal},
        {{1900, 0, 10, 9, boa},
         QStringLiteral("NUMERAÇÃO INVÁLIDA!\r\n\r\nNúmero inicial não pode ser maior que o número final!\r\n\r\n"
                        "Número inicial: 10\r\nNúmero final: 9"),
         false, C::NumeroInicial},
        {{1900, 0, 9, 10, boa}, QStringLiteral("Série deve ser maior que zero!"), false, C::Serie},
        {{2009, 1, 9, 10, boa}, QStringLiteral("Ano deve estar entre 2010 e 2050!"), false, C::Ano},
        {{2051, 1, 9, 10, boa}, QStringLiteral("Ano deve estar entre 2010 e 2050!"), false, C::Ano},
        {{2010, 1, 9, 9, boa}, QString(), false, C::Nenhum},
        {{2050, 999, 1, 999999999, boa}, QString(), false, C::Nenhum},
    };
    for (const Caso& c : casos) {
        const TFalhaInutilizacao f = ValidarInutilizacao(c.pedido);
        EXPECT_EQ(f.Mensagem, c.mensagem);
        EXPECT_EQ(f.Erro, c.erro) << c.mensagem.toStdString();
        EXPECT_EQ(f.Foco, c.foco) << c.mensagem.toStdString();
    }
}

TEST(RegrasEventosNFe, NextCorrectionSequence)
{
    // With no events, the first correction letter gets sequence 1.
    TRetEventoNFeCollection eventos;
    EXPECT_EQ(ProximaSequenciaCCe(eventos), 1);
    // Each call adds an event with its type and sequence both on the request and on its single
    // reply, and status cStat on the reply.
    auto evento = [&eventos](TFisTipoEvento tipo, int sequencia, int cStat) {
        TRetEventoNFe& r = eventos.New().RetEventoNFe;
        r.InfEvento.tpEvento = tipo;
        r.InfEvento.nSeqEvento = sequencia;
        TRetInfEvento& ret = r.retEvento.New().RetInfEvento;
        ret.tpEvento = tipo;
        ret.nSeqEvento = sequencia;
        ret.cStat = cStat;
    };
    evento(TFisTipoEvento::teCCe, 1, 135);
    evento(TFisTipoEvento::teCCe, 3, 135);
    evento(TFisTipoEvento::teCancelamento, 7, 135);
    // The result is the highest correction-letter sequence plus one, so 3 + 1 = 4. Counting the
    // letters would give 3, and the cancellation at sequence 7 is ignored.
    EXPECT_EQ(ProximaSequenciaCCe(eventos), 4);
}

} // namespace
