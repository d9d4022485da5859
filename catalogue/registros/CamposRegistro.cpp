/*
 * Small helpers the record loaders share: digit extraction, document layout and postal-code
 * reading. Two further functions open a Query on the program's connection with one parameter bound
 * and hand it to the caller as a unique_ptr.
 */
#include "catalogue/registros/CamposRegistro.h"

#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"

namespace Registros {

QString Digitos(const QString& texto)
{
    QString d;
    for (const QChar c : texto) {
        if (c >= u'0' && c <= u'9')
            d += c;
    }
    return d;
}

QString LayoutDocumento(const QString& documento)
{
    const qsizetype n = Digitos(documento).size();
    // Digits are counted, not characters, so an already punctuated CPF still has 11 and is laid
    // out.
    return n == 11 || n == 14 ? TUtilitarios::Formata_CNPJ_CPF(documento) : documento;
}

int NumeroCEP(const QString& cep)
{
    bool ok = false;
    const int n = Digitos(cep).toInt(&ok);
    // toInt fails on an empty string, so a code without digits gives 0.
    return ok ? n : 0;
}

std::unique_ptr<Query> AbrirPorDocumento(const QString& sql, const QString& documento)
{
    auto q = std::make_unique<Query>(ConexaoDoPrograma(), sql);
    q->param(QStringLiteral("CNPJ")).setString(Digitos(documento));
    q->open();
    return q;
}

std::unique_ptr<Query> AbrirPorCodigo(const QString& sql, int codigo)
{
    auto q = std::make_unique<Query>(ConexaoDoPrograma(), sql);
    q->param(QStringLiteral("CODIGO")).setInteger(codigo);
    q->open();
    return q;
}

} // namespace Registros
