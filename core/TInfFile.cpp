/*
 * Reads and writes this computer's INI settings. Each method opens an IniFile, reads or writes
 * keys in the PARAMETROS, EMPRESA or BALANCA section, and lets the file go. It opens the stored
 * path, except the scale settings, which always come from the data root's Binarios/Zavo.ini. Only
 * the path is kept between calls, and the constructor only makes sure the file's folder exists.
 * LerItemINI and GravarItemINI pick the typed IniFile call through TipoDoValor, with small helpers
 * that turn Currency, dates and char values into the forms IniFile takes.
 */
#include "core/TInfFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "core/TParametrosBalanca.h"
#include "platform/crypto/TCriptografia.h"
#include "platform/crypto/TSegredos.h"
#include "platform/ini/IniFile.h"
#include "platform/money/Currency.h"
#include "platform/money/Errors.h"
#include "platform/money/TDateTime.h"
#include "platform/paths/DataRoot.h"

namespace {

const QString Parametros = QStringLiteral("PARAMETROS");
const QString Empresa = QStringLiteral("EMPRESA");
const QString Balanca = QStringLiteral("BALANCA");
// The database password earlier installations had built in, kept only as the default of a setting.
const QString SenhaBancoPadrao = QStringLiteral("Tquvx@4820");

} // namespace

TInfFile::TInfFile(const QString& ACaminhoArquivoINI) : FArquivoINI(ACaminhoArquivoINI)
{
    // absolutePath gives the folder even for a relative file name, so a bare "config.ini" checks
    // the current folder; mkpath runs only when that folder is missing and also creates its
    // parents.
    const QString pasta = QFileInfo(FArquivoINI).absolutePath();
    if (!QDir(pasta).exists() && !QDir().mkpath(pasta))
        throw InputOutputError(QStringLiteral("Não foi possível criar a pasta %1").arg(pasta));
}

bool TInfFile::ArquivoINIExiste() const
{
    return QFileInfo::exists(FArquivoINI);
}

TDadosBancoDados TInfFile::CarregarConfigBancoDados() const
{
    const IniFile ini(FArquivoINI);
    TDadosBancoDados d;
    d.Endereco = ini.readString(Parametros, QStringLiteral("Server"), QString());
    // The default here is the full path from ObterCaminhoBancoPadrao, while LerCaminhoDatabase
    // falls back to the bare "Zavo.FDB", so the two give different results when the key is absent.
    d.BancoDados = ini.readString(Parametros, QStringLiteral("Database"), ObterCaminhoBancoPadrao());
    d.Porta = ini.readInteger(Parametros, QStringLiteral("Porta"), 3050);
    d.TipoConexao = ini.readString(Parametros, QStringLiteral("TipoConexao"), QStringLiteral("LOCAL"));
    // Trimmed, so a user stored as spaces only comes back empty and is treated like no user at
    // all.
    d.Usuario = ini.readString(Parametros, QStringLiteral("Usuario"), QString()).trimmed();
    return d;
}

void TInfFile::GravarConfigBancoDados(const TDadosBancoDados& ADados, const std::optional<QString>& ASenha) const
{
    // One save: a program killed meanwhile leaves the old settings or the new ones, never a new
    // server with the old database path.
    QList<std::pair<QString, QString>> pares = {{QStringLiteral("Server"), ADados.Endereco},
                                                {QStringLiteral("Database"), ADados.BancoDados},
                                                {QStringLiteral("Porta"), QString::number(ADados.Porta)},
                                                {QStringLiteral("TipoConexao"), ADados.TipoConexao}};
    if (!ADados.Usuario.trimmed().isEmpty())
        pares.append({QStringLiteral("Usuario"), ADados.Usuario.trimmed()});
    // nullopt leaves any stored SenhaBanco untouched; an empty string given as ASenha is still
    // enciphered and written.
    if (ASenha)
        pares.append({QStringLiteral("SenhaBanco"), TSegredos::GravarSegredo(*ASenha)});
    IniFile(FArquivoINI).writeStrings(Parametros, pares);
}

QString TInfFile::LerCaminhoDatabase() const
{
    return IniFile(FArquivoINI).readString(Parametros, QStringLiteral("Database"), QStringLiteral("Zavo.FDB"));
}

QString TInfFile::LerServidorDatabase() const
{
    return IniFile(FArquivoINI).readString(Parametros, QStringLiteral("Server"), QString());
}

QString TInfFile::LerSenhaBancoDados() const
{
    // The raw stored text, or the built-in default when the key is missing, is passed with the key
    // name to TSegredos, so the default goes through the same reading as a stored value.
    return TSegredos::LerSegredo(QStringLiteral("SenhaBanco"),
                                 IniFile(FArquivoINI).readString(Parametros, QStringLiteral("SenhaBanco"), SenhaBancoPadrao));
}

QString TInfFile::LerChaveCriptografia() const
{
    return IniFile(FArquivoINI).readString(Parametros, QStringLiteral("ChaveCriptografia"),
                                           TCriptografia::ChavePadraoOriginal());
}

QString TInfFile::ObterCaminhoBancoPadrao()
{
    return ObterCaminhoBancoPadrao(QCoreApplication::applicationDirPath());
}

QString TInfFile::ObterCaminhoBancoPadrao(const QString& APastaExecutavel)
{
    // Native separators become '/' and a trailing '/' is added. For example,
    // "C:\Proj\Executavel\Debug" becomes "C:/Proj/Executavel/Debug/", which matches the "/Debug/"
    // test below.
    QString pasta = QDir::fromNativeSeparators(APastaExecutavel);
    if (!pasta.endsWith(QLatin1Char('/')))
        pasta += QLatin1Char('/');
    // This test is case-sensitive, while the removal below ignores case, so a folder spelt
    // "executavel/debug" does not take this branch.
    if (pasta.contains(QLatin1String("/Executavel/Debug/")) || pasta.contains(QLatin1String("/Executavel/Release/"))) {
        for (const QLatin1String parte : {QLatin1String("Executavel/Debug/"), QLatin1String("Executavel/Release/")}) {
            // indexOf finds only the first occurrence of each build part. In the example, removing
            // "Executavel/Debug/" leaves "C:/Proj/", and the result is
            // "C:/Proj/BancoDados/Zavo.FDB".
            const qsizetype i = pasta.indexOf(parte, 0, Qt::CaseInsensitive);
            if (i >= 0)
                pasta.remove(i, parte.size());
        }
        return pasta + QStringLiteral("BancoDados/Zavo.FDB");
    }
    return DataRoot::path(QStringLiteral("DB/Zavo.FDB"));
}

void TInfFile::GravarUltimaEmpresa(int ACodigoEmpresa, const QString& ANomeEmpresa) const
{
    IniFile ini(FArquivoINI);
    ini.writeInteger(Empresa, QStringLiteral("CodigoEmpresa"), ACodigoEmpresa);
    // An empty name leaves any NomeEmpresa already stored as it was, next to the new code.
    if (!ANomeEmpresa.isEmpty())
        ini.writeString(Empresa, QStringLiteral("NomeEmpresa"), ANomeEmpresa);
}

TInfFile::TDadosEmpresa TInfFile::CarregarUltimaEmpresa() const
{
    const IniFile ini(FArquivoINI);
    TDadosEmpresa d;
    // With no EMPRESA section, company code 1 and an empty name are returned.
    d.CodigoEmpresa = ini.readInteger(Empresa, QStringLiteral("CodigoEmpresa"), 1);
    d.NomeEmpresa = ini.readString(Empresa, QStringLiteral("NomeEmpresa"), QString());
    return d;
}

void TInfFile::GetConfigBalanca(TParametrosBalanca& AParametros) const
{
    // This file is fixed under the data root, whatever path the object was built with.
    const IniFile ini(DataRoot::path(QStringLiteral("Binarios/Zavo.ini")));
    AParametros.setBalancaModelo(ini.readString(Balanca, QStringLiteral("Modelo"), QStringLiteral("balNenhum")).trimmed());
    AParametros.setBalancaPorta(ini.readString(Balanca, QStringLiteral("Porta"), QStringLiteral("COM1")).trimmed());
    AParametros.setBalancaTimeOut(ini.readInteger(Balanca, QStringLiteral("TimeOut"), 2000));
    AParametros.setBalancaVelocidade(ini.readInteger(Balanca, QStringLiteral("Baudrate"), 4800));
    AParametros.setBalancaMascara(
        ini.readString(Balanca, QStringLiteral("MascaraBalanca"), QStringLiteral("2CCCC0TTTTTTDV")).trimmed());
}

QString TInfFile::TipoDoValor(const QVariant& AValor)
{
    // Each signed and unsigned integer kind, plus UChar, counts as "Integer"; SChar and Char fall
    // through to "String" and are written as numbers by comoTexto.
    switch (AValor.metaType().id()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::UChar:
        return QStringLiteral("Integer");
    case QMetaType::Float:
    case QMetaType::Double:
        return QStringLiteral("Float");
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return QStringLiteral("DateTime");
    case QMetaType::Bool:
        return QStringLiteral("Boolean");
    default:
        break;
    }
    // Currency and TDateTime are registered user types, so they are compared by metatype after the
    // switch on built-in ids.
    if (AValor.metaType() == QMetaType::fromType<Currency>())
        return QStringLiteral("Float");
    if (AValor.metaType() == QMetaType::fromType<TDateTime>())
        return QStringLiteral("DateTime");
    return QStringLiteral("String");
}

namespace {

double comoDouble(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>().toDouble();
    return v.toDouble();
}

TDateTime comoDataHora(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<TDateTime>())
        return v.value<TDateTime>();
    // A QDate goes through fromDate; anything else, QDateTime included, goes through fromDateTime.
    if (v.metaType().id() == QMetaType::QDate)
        return TDateTime::fromDate(v.toDate());
    return TDateTime::fromDateTime(v.toDateTime());
}

// Text of a value of the "String" kind; a signed byte is a number there, as stored files hold it.
QString comoTexto(const QVariant& v)
{
    const int id = v.metaType().id();
    if (id == QMetaType::SChar || id == QMetaType::Char)
        return QString::number(v.toInt());
    return v.toString();
}

} // namespace

QVariant TInfFile::LerItemINI(const QString& ASecao, const QString& AChave, const QVariant& AValorPadrao) const
{
    const IniFile ini(FArquivoINI);
    const QString tipo = TipoDoValor(AValorPadrao);
    if (tipo == QLatin1String("Integer"))
        return ini.readInteger(ASecao, AChave, static_cast<int>(AValorPadrao.toLongLong()));
    if (tipo == QLatin1String("Float"))
        return ini.readFloat(ASecao, AChave, comoDouble(AValorPadrao));
    if (tipo == QLatin1String("DateTime"))
        return QVariant::fromValue(ini.readDateTime(ASecao, AChave, comoDataHora(AValorPadrao)));
    if (tipo == QLatin1String("Boolean"))
        return ini.readBool(ASecao, AChave, AValorPadrao.toBool());
    // For example, a Char default holding 65 reaches readString as the default "65", not "A".
    return ini.readString(ASecao, AChave, comoTexto(AValorPadrao));
}

void TInfFile::GravarItemINI(const QString& ASecao, const QString& AChave, const QVariant& AValor) const
{
    IniFile ini(FArquivoINI);
    // Written with the same kind rule as LerItemINI, so a value saved as one kind reads back when
    // the default passed in is of that kind.
    const QString tipo = TipoDoValor(AValor);
    if (tipo == QLatin1String("Integer"))
        ini.writeInteger(ASecao, AChave, static_cast<int>(AValor.toLongLong()));
    else if (tipo == QLatin1String("Float"))
        ini.writeFloat(ASecao, AChave, comoDouble(AValor));
    else if (tipo == QLatin1String("DateTime"))
        ini.writeDateTime(ASecao, AChave, comoDataHora(AValor));
    else if (tipo == QLatin1String("Boolean"))
        ini.writeBool(ASecao, AChave, AValor.toBool());
    else
        ini.writeString(ASecao, AChave, comoTexto(AValor));
}
