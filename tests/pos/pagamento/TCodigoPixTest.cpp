// The static PIX code: one payload reproduced byte for byte, and a check written apart from the
// builder (Python's own CRC routine and a TLV walk) over payloads with long, accented texts.

#include <QProcess>
#include <QTemporaryDir>
#include <QFile>

#include <gtest/gtest.h>

#include "platform/money/Errors.h"
#include "pos/pagamento/TCodigoPix.h"

namespace {

// Exemplo builds the baseline PIX (key, name, city, 10,00, txid "1234") that the reference payload
// encodes; each refusal case below starts from it and changes one field only, so the message it
// expects comes from that one field.
TCodigoPix Exemplo()
{
    TCodigoPix pix;
    pix.Chave = QStringLiteral("123e4567-e12b-12d1-a456-426655440000");
    pix.NomeRecebedor = QStringLiteral("FULANO DE TAL");
    pix.Cidade = QStringLiteral("BRASILIA");
    pix.Valor = Currency(10);
    pix.IdTransacao = QStringLiteral("1234");
    return pix;
}

TEST(CodigoPix, ReproducesTheReferencePayload)
{
    // Read as tag, two-digit length and value: 00 02 "01", then 26 58 holding 00 14
    // "br.gov.bcb.pix" and 01 36 with the key, 52 04, 53 03 "986", 54 05 "10.00" (dot and two
    // decimals), 58 02 "BR", 59 13 name, 60 08 city, 62 08 holding 05 04 "1234", and 63 04 last,
    // whose four hex digits are a CRC over every character before them, "6304" included.
    EXPECT_EQ(Exemplo().GerarPayload().toStdString(),
              "00020126580014br.gov.bcb.pix0136123e4567-e12b-12d1-a456-426655440000520400005303986540510.005802BR"
              "5913FULANO DE TAL6008BRASILIA62080504123463045F3E");
    // "123456789" with a 0xFFFF start yielding 0x29B1 is the published check value of
    // CRC-16/CCITT-FALSE; the Python verifier asserts the same pair with binascii.crc_hqx, so both
    // sides are pinned to one variant.
    EXPECT_EQ(TCodigoPix::CRC16("123456789"), 0x29B1);
    // Accents are dropped and the text is uppercased; 25 is a length cap that this 16-character
    // result does not reach.
    EXPECT_EQ(TCodigoPix::NormalizarTexto(QStringLiteral("Padaria São João"), 25).toStdString(), "PADARIA SAO JOAO");
}

TEST(CodigoPix, RefusesWhatABankAppWouldRefuse)
{
    // Each case pairs a one-field change with the exact text of the InvalidArgumentError it must
    // raise; "*** !!" counts as a missing name, so text that normalises to nothing is refused like
    // empty text.
    struct Caso
    {
        const char* nome;
        void (*mudar)(TCodigoPix&);
        const char* mensagem;
    };
    const Caso casos[] = {
        {"semChave", [](TCodigoPix& p) { p.Chave = QStringLiteral("  "); }, "Chave PIX não informada."},
        {"chaveInvalida", [](TCodigoPix& p) { p.Chave = QStringLiteral("abc"); }, "Chave PIX inválida: abc"},
        {"semNome", [](TCodigoPix& p) { p.NomeRecebedor = QStringLiteral("*** !!"); }, "Nome do recebedor não informado."},
        {"semCidade", [](TCodigoPix& p) { p.Cidade.clear(); }, "Cidade do recebedor não informada."},
        {"valorZero", [](TCodigoPix& p) { p.Valor = Currency(); }, "Valor para PIX deve ser maior que zero."},
    };
    for (const Caso& caso : casos) {
        TCodigoPix pix = Exemplo();
        caso.mudar(pix);
        // ADD_FAILURE is non-fatal, so a case that builds a payload is reported and the loop still
        // runs the remaining cases.
        try {
            (void)pix.GerarPayload();
            ADD_FAILURE() << caso.nome << ": no refusal";
        } catch (const InvalidArgumentError& e) {
            EXPECT_EQ(e.mensagem().toStdString(), caso.mensagem) << caso.nome;
        }
    }
}

// The walk and the CRC below are the test's own: they share nothing with the builder.
const char* const Verificador = R"PY(
import binascii, sys
assert binascii.crc_hqx(b"123456789", 0xFFFF) == 0x29B1
for linha in open(sys.argv[1], encoding="ascii"):
    p = linha.rstrip("\n")
    campos, i = {}, 0
    while i < len(p):
        tag, n = p[i:i + 2], int(p[i + 2:i + 4])
        campos[tag] = p[i + 4:i + 4 + n]
        assert len(campos[tag]) == n, (p, tag)
        i += 4 + n
    assert i == len(p), p
    assert p.startswith("000201"), p
    assert "%04X" % binascii.crc_hqx(p[:-4].encode("ascii"), 0xFFFF) == campos["63"], p
    conta, j = {}, 0
    c = campos["26"]
    while j < len(c):
        n = int(c[j + 2:j + 4]); conta[c[j:j + 2]] = c[j + 4:j + 4 + n]; j += 4 + n
    assert j == len(c) and len(c) <= 99 and conta["00"] == "br.gov.bcb.pix", p
    assert len(campos["59"]) <= 25 and len(campos["60"]) <= 15, p
    assert campos["53"] == "986" and campos["58"] == "BR", p
    print(conta.get("01"), conta.get("02", ""), campos["54"], campos["59"], campos["60"], campos.get("61", ""),
          campos["62"][4:], sep="|")
)PY";

TEST(CodigoPix, AnIndependentCheckReadsEveryField)
{
    // 64 'a' plus "@exemplo.com.br" (15) gives 79 characters, which the next line pins.
    const QString emailLongo = QString(QLatin1Char('a')).repeated(64) + QStringLiteral("@exemplo.com.br");
    ASSERT_EQ(emailLongo.size(), 79);
    // 77 characters: inside tag 26 the GUI entry takes 4+14=18 and the key entry 4+77=81, exactly
    // 99, the most a two-digit length allows; no room is left for info, so the second case prints
    // an empty info column.
    const QString email77 = emailLongo.mid(2);
    struct Caso
    {
        QString chave, nome, cidade, cep, info, txid;
        Currency valor;
        QString esperado;   // what the check prints
    };
    // Columns printed are key|info|amount|name|city|CEP|txid. Case one cuts the name to 25
    // ("PADARIA SAO JOAO DA ESQUI") and the city to 15, and strips the CEP's dot and dash. Case
    // two collapses the gap left by '&'. Case three strips the CPF's punctuation and keeps
    // 99-18-15-4=62 X's: 99 minus the GUI entry, the 11-digit key entry and the info header.
    const QList<Caso> casos = {
        {QStringLiteral("123e4567-e12b-12d1-a456-426655440000"), QStringLiteral("Padaria São João da Esquina Ltda ME"),
         QStringLiteral("São José dos Campos"), QStringLiteral("12.245-000"),
         QStringLiteral("Padaria São João - NFCe: 987"), QStringLiteral("77"), Currency::fromText(u"1.234,56"),
         QStringLiteral("123e4567-e12b-12d1-a456-426655440000|PADARIA SAO JOAO - NFCE 987|1234.56|"
                        "PADARIA SAO JOAO DA ESQUI|SAO JOSE DOS CA|12245000|77")},
        {email77, QStringLiteral("Açougue & Cia"), QStringLiteral("Brasília"), QString(),
         QStringLiteral("informação que não cabe"), QStringLiteral("5"), Currency::fromText(u"0,01"),
         email77 + QStringLiteral("||0.01|ACOUGUE CIA|BRASILIA||5")},
        {QStringLiteral("123.456.789-09"), QStringLiteral("Zé"), QStringLiteral("Itu"), QString(),
         QString(QLatin1Char('x')).repeated(200), QStringLiteral("99999"), Currency(10),
         QStringLiteral("12345678909|") + QString(QLatin1Char('X')).repeated(99 - 18 - 15 - 4)
             + QStringLiteral("|10.00|ZE|ITU||99999")},
        {QStringLiteral("+5511987654321"), QStringLiteral("Loja"), QStringLiteral("Goiânia"), QString(), QString(),
         QStringLiteral("1"), Currency(5), QStringLiteral("+5511987654321||5.00|LOJA|GOIANIA||1")},
    };
    // QTemporaryDir deletes the directory and the payload file when it goes out of scope at the
    // end of the test.
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    QFile arquivo(pasta.filePath(QStringLiteral("payloads.txt")));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    QString esperado;
    for (const Caso& caso : casos) {
        TCodigoPix pix;
        pix.Chave = caso.chave;
        pix.NomeRecebedor = caso.nome;
        pix.Cidade = caso.cidade;
        pix.CEP = caso.cep;
        pix.InfoAdicional = caso.info;
        pix.IdTransacao = caso.txid;
        pix.Valor = caso.valor;
        // The script opens the file as ASCII, so any non-ASCII character left in a payload makes
        // Python raise and exit nonzero.
        arquivo.write(pix.GerarPayload().toLatin1() + '\n');
        esperado += caso.esperado + QLatin1Char('\n');
    }
    arquivo.close();
    QProcess python;
    // python3 must be on PATH; the script runs through -c, and the file name becomes its
    // sys.argv[1].
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(Verificador), arquivo.fileName()});
    // If python3 cannot start or runs past 60 seconds, waitForFinished returns false and the test
    // stops here.
    ASSERT_TRUE(python.waitForFinished(60000));
    // A nonzero exit means one of the script's asserts failed; its stderr carries the traceback
    // with the offending payload.
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).toStdString(), esperado.toStdString());
}

} // namespace
