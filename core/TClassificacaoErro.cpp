/*
 * Sorts an exception into a TFamiliaErro family and turns it into text for display, for the log
 * and as a type name. Classificar tests concrete types in a fixed order, first match winning, and
 * only when no type matches does it search the message for connection, timeout or permission words
 * in English or Portuguese. Mensagem prefers PlatformError's own text, and MensagemLog adds the
 * database engine's text when it says something more.
 */
#include "core/TClassificacaoErro.h"

#include <cstdlib>
#include <filesystem>
#include <ios>
#include <new>
#include <typeinfo>

#include <cxxabi.h>

#include "platform/db/DbError.h"
#include "platform/money/Errors.h"

namespace {

// True when erro's dynamic type is T or derives from T.
template <typename T>
bool e(const std::exception& erro)
{
    return dynamic_cast<const T*>(&erro) != nullptr;
}

bool contem(const QString& texto, QStringView palavra)
{
    return texto.contains(palavra, Qt::CaseInsensitive);
}

} // namespace

TFamiliaErro TClassificacaoErro::Classificar(const std::exception& AErro)
{
    // Every DbError is settled inside this block, so a database error is never classified by its
    // text.
    if (e<InternalError>(AErro))
        return TFamiliaErro::feInterno;
    if (const auto* banco = dynamic_cast<const DbError*>(&AErro)) {
        switch (banco->meaning()) {
        case DbError::Meaning::Refusal:
            return TFamiliaErro::feRecusaBanco;
        case DbError::Meaning::RecordInUse:
            return TFamiliaErro::feRegistroEmUso;
        case DbError::Meaning::ConnectionLost:
            return TFamiliaErro::feBancoDados;
        case DbError::Meaning::Other:
            break;
        }
        // Meaning::Other breaks out of the switch and lands on feBancoOutro.
        return TFamiliaErro::feBancoOutro;
    }
    if (e<ConversionError>(AErro))
        return TFamiliaErro::feConversao;
    if (e<InputOutputError>(AErro) || e<std::ios_base::failure>(AErro)
        || e<std::filesystem::filesystem_error>(AErro))
        return TFamiliaErro::feEntradaSaida;
    if (e<std::bad_alloc>(AErro))
        return TFamiliaErro::feMemoria;
    if (e<InvalidOperationError>(AErro))
        return TFamiliaErro::feOperacaoInvalida;
    if (e<InvalidArgumentError>(AErro) || e<std::invalid_argument>(AErro))
        return TFamiliaErro::feArgumentoInvalido;

    // Matching is by substring and ignores case, and connection is tested first, so "Timeout on
    // connection" gives feConexao, not feTempoLimite.
    const QString mensagem = Mensagem(AErro);
    if (contem(mensagem, u"connection") || contem(mensagem, u"conexão"))
        return TFamiliaErro::feConexao;
    if (contem(mensagem, u"timeout"))
        return TFamiliaErro::feTempoLimite;
    if (contem(mensagem, u"permission") || contem(mensagem, u"permissão"))
        return TFamiliaErro::fePermissao;
    return TFamiliaErro::feOutro;
}

QString TClassificacaoErro::Mensagem(const std::exception& AErro)
{
    if (const auto* nosso = dynamic_cast<const PlatformError*>(&AErro))
        return nosso->mensagem();
    return QString::fromUtf8(AErro.what());
}

QString TClassificacaoErro::MensagemLog(const std::exception& AErro)
{
    const QString mensagem = Mensagem(AErro);
    const auto* banco = dynamic_cast<const DbError*>(&AErro);
    // The engine text is added only for a DbError with a known meaning whose engine text differs
    // from the message: message M with engine text E is logged as "M {E}".
    if (banco == nullptr || banco->meaning() == DbError::Meaning::Other || banco->engineText() == mensagem)
        return mensagem;
    return mensagem + QStringLiteral(" {") + banco->engineText() + u'}';
}

QString TClassificacaoErro::NomeClasse(const std::exception& AErro)
{
    const char* bruto = typeid(AErro).name();
    int estado = 0;
    // abi::__cxa_demangle returns a malloc'd buffer, hence std::free, and status 0 on success; on
    // any failure the mangled name is kept, and freeing a null pointer does nothing.
    char* legivel = abi::__cxa_demangle(bruto, nullptr, nullptr, &estado);
    const QString nome = QString::fromUtf8(estado == 0 && legivel ? legivel : bruto);
    std::free(legivel);
    return nome;
}
