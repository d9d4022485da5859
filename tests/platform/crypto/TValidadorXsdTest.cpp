/*
 * Checks TValidadorXsd::validar against XSD files written into a per-test temporary folder: a root
 * schema that includes a types schema, whose string restriction each test supplies. A valid
 * document returns true with an empty message, and a failure returns false with the message filled
 * in. The fixture clears the validator's cache after every test, so a schema compiled in one test
 * is not reused by the next. The last test runs a local listener to confirm that no entity,
 * external DTD or schema include reaches the network, and that no local file's text is pulled into
 * the message.
 */
#include "platform/crypto/TValidadorXsd.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/support/LocalListener.h"

namespace {

class Validador : public ::testing::Test
{
protected:
    void TearDown() override { TValidadorXsd::limparCache(); }

    // Writes or overwrites a file in the temporary folder and returns its full path. EXPECT is
    // used rather than ASSERT because gtest's ASSERT macros only work in functions that return
    // void.
    QString gravar(const QString& nome, const QByteArray& conteudo)
    {
        QFile f(FPasta.filePath(nome));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(conteudo);
        return f.fileName();
    }

    // Builds two files and returns the root path. tipos.xsd holds TValor, an xs:string narrowed by
    // the given facets. raiz.xsd includes tipos.xsd by relative path, inserts extra, and declares
    // r as the sequence a (TValor) then b. Both files are rewritten on every call.
    QString schema(const QByteArray& tipoValor, const QByteArray& extra = {})
    {
        gravar("tipos.xsd", "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                            "targetNamespace=\"urn:zavo:teste\" elementFormDefault=\"qualified\">"
                            "<xs:simpleType name=\"TValor\"><xs:restriction base=\"xs:string\">" + tipoValor
                                + "</xs:restriction></xs:simpleType></xs:schema>");
        return gravar("raiz.xsd", "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns=\"urn:zavo:teste\" "
                                  "targetNamespace=\"urn:zavo:teste\" elementFormDefault=\"qualified\">"
                                  "<xs:include schemaLocation=\"tipos.xsd\"/>" + extra
                                      + "<xs:element name=\"r\"><xs:complexType><xs:sequence>"
                                        "<xs:element name=\"a\" type=\"TValor\"/><xs:element name=\"b\" type=\"xs:string\"/>"
                                        "</xs:sequence></xs:complexType></xs:element></xs:schema>");
    }

    QTemporaryDir FPasta;
};

// Meets both facets used below: 123 matches [0-9]{3} and is under 20 characters.
const QByteArray VALIDO = "<r xmlns=\"urn:zavo:teste\"><a>123</a><b>x</b></r>";

TEST_F(Validador, ValidoInvalidoESchemaAusente)
{
    const QString xsd = schema("<xs:pattern value=\"[0-9]{3}\"/>");
    QString msg;
    EXPECT_TRUE(TValidadorXsd::validar(VALIDO, xsd, msg)) << msg.toStdString();
    EXPECT_TRUE(msg.isEmpty());

    // Putting b before a and giving a only two digits both break the schema; the expected text
    // shows that the order error is the one reported first.
    EXPECT_FALSE(TValidadorXsd::validar("<r xmlns=\"urn:zavo:teste\"><b>x</b><a>12</a></r>", xsd, msg));
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Element '{urn:zavo:teste}b': This element is not expected."))) << msg.toStdString();

    // The root element r is never closed, so the document is not well-formed; some message must
    // appear, but its wording is not checked.
    EXPECT_FALSE(TValidadorXsd::validar("<r xmlns=\"urn:zavo:teste\"><a>1</a>", xsd, msg));
    EXPECT_FALSE(msg.isEmpty());

    // A path in the temporary folder that was never written, so the not-found message must end
    // with this exact path.
    const QString ausente = FPasta.filePath(QStringLiteral("nao-existe.xsd"));
    EXPECT_FALSE(TValidadorXsd::validar(VALIDO, ausente, msg));
    EXPECT_EQ(msg, QStringLiteral("Arquivo de schema não encontrado: ") + ausente);
}

TEST_F(Validador, SchemaAlteradoNoDiscoEhCompiladoDeNovo)
{
    const QString xsd = schema("<xs:pattern value=\"[0-9]{3}\"/>");
    QString msg;
    EXPECT_TRUE(TValidadorXsd::validar(VALIDO, xsd, msg));
    // Rewrites both files, so the same root path now demands five capital letters. The annotation
    // makes raiz.xsd's own content differ as well, and validating 123 must now fail.
    schema("<xs:pattern value=\"[A-Z]{5}\"/>", "<xs:annotation><xs:documentation>v2</xs:documentation></xs:annotation>");
    EXPECT_FALSE(TValidadorXsd::validar(VALIDO, xsd, msg));
}

TEST_F(Validador, NadaExternoEhLidoOuBuscado)
{
    // Records any connection to its address; this is checked once at the end, after every call
    // below has run.
    LocalListener escuta;
    const QByteArray remoto = escuta.url(QStringLiteral("/x.xsd")).toUtf8();

    // A local file holding a marker text; if entity e were expanded, that text could show up in
    // the error message.
    const QString segredo = gravar("segredo.txt", "SEGREDO-DO-DISCO");
    const QString xsd = schema("<xs:maxLength value=\"20\"/>");
    QString msg;
    // An external entity and an external DTD in the instance are neither read nor fetched.
    const QByteArray comEntidade = "<!DOCTYPE r [<!ENTITY e SYSTEM \"file://" + QFile::encodeName(segredo)
        + "\"><!ENTITY w SYSTEM \"" + remoto + "\">]><r xmlns=\"urn:zavo:teste\"><a>&e;</a><b>&w;</b></r>";
    (void)TValidadorXsd::validar(comEntidade, xsd, msg);
    // Whatever validar returned is ignored; the test only requires that the file's marker text
    // never reaches msg.
    EXPECT_FALSE(msg.contains(QStringLiteral("SEGREDO")));
    // An external DTD pointing at the listener; whether anything fetched it is settled by the
    // final connection check.
    const QByteArray comDtd = "<!DOCTYPE r SYSTEM \"" + remoto + "\"><r xmlns=\"urn:zavo:teste\"><a>1</a><b>x</b></r>";
    (void)TValidadorXsd::validar(comDtd, xsd, msg);

    // A schema that imports from the network is refused.
    const QString xsdRemoto = gravar("remoto.xsd", "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                                                   "targetNamespace=\"urn:zavo:teste\"><xs:include schemaLocation=\""
                                                       + remoto + "\"/></xs:schema>");
    // The include points at the listener, so compiling this schema must fail rather than download
    // it.
    EXPECT_FALSE(TValidadorXsd::validar(VALIDO, xsdRemoto, msg));

    EXPECT_FALSE(escuta.anyoneConnected()) << "something connected to " << remoto.constData();
}

} // namespace
