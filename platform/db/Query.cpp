/*
 * Prepares, runs and reads a single Firebird statement for a Query. setSql parses the named
 * markers and creates one unbound Parameter per distinct name. open() or execute() then picks a
 * transaction (the given one, the connection's active default, or a short transaction of its own),
 * prepares the statement once, fills the input message from the parameters, and either opens a
 * cursor whose rows buscar decodes into FLinha or executes a single time. The prepared statement,
 * its metadata and the buffers survive between executions until setSql or the destructor calls
 * liberarRecursos. The Query's own transaction is committed when its cursor runs out or is closed,
 * and handed to abandonar when something fails.
 */
#include "platform/db/Query.h"

#include <cstring>

#include "platform/db/Connection.h"
#include "platform/db/FbClient.h"
#include "platform/db/Transaction.h"
#include "platform/money/FailureLog.h"

namespace {

// Firebird's character set ids for OCTETS and UTF8. They decide between Bytes and Text for columns
// and are sent as the charset of VARYING parameters.
constexpr unsigned CharsetOctets = 1;
constexpr unsigned CharsetUtf8 = 4;
// A non-blob text or bytes parameter longer than this many bytes is refused before anything is
// sent.
constexpr unsigned MaiorVarchar = 32765;

// memcpy reads the value without requiring the buffer address to suit T's alignment or aliasing
// rules. gravarValor writes the same way.
template <class T>
T lerValor(const unsigned char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class T>
void gravarValor(unsigned char* p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

bool ehTexto(unsigned tipo)
{
    return tipo == SQL_TEXT || tipo == SQL_VARYING;
}

// Only leading letters count, so "  select*" gives SELECT. A text starting with a comment or "("
// gives an empty word, which is then not treated as a read.
QString primeiraPalavra(const QString& sql)
{
    QString s = sql.trimmed();
    qsizetype i = 0;
    while (i < s.size() && (s.at(i).isLetter()))
        ++i;
    return s.left(i).toUpper();
}

// A non-zero scale turns SMALLINT, INTEGER or BIGINT storage into Numeric. For example,
// NUMERIC(9,2) arrives as SQL_LONG with scale -2.
FieldType tipoCampo(unsigned tipo, unsigned subTipo, int escala, unsigned charset)
{
    switch (tipo) {
    case SQL_SHORT:
    case SQL_LONG:
        return escala == 0 ? FieldType::Integer : FieldType::Numeric;
    case SQL_INT64:
        return escala == 0 ? FieldType::Int64 : FieldType::Numeric;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return FieldType::Float;
    case SQL_BOOLEAN:
        return FieldType::Boolean;
    case SQL_TEXT:
    case SQL_VARYING:
        return charset == CharsetOctets ? FieldType::Bytes : FieldType::Text;
    case SQL_TYPE_DATE:
        return FieldType::Date;
    case SQL_TYPE_TIME:
        return FieldType::Time;
    case SQL_TIMESTAMP:
        return FieldType::DateTime;
    case SQL_BLOB:
        return subTipo == isc_blob_text ? FieldType::TextBlob : FieldType::BinaryBlob;
    default:
        return FieldType::Unknown;
    }
}

QTime horaDe(ISC_TIME t)
{
    unsigned h = 0, m = 0, s = 0, fracoes = 0;
    FbClient::util()->decodeTime(t, &h, &m, &s, &fracoes);
    // Firebird time fractions are ten-thousandths of a second, so dividing by 10 gives
    // milliseconds. codificarHora multiplies by 10 to go back.
    return QTime(static_cast<int>(h), static_cast<int>(m), static_cast<int>(s), static_cast<int>(fracoes / 10));
}

QDate dataDe(ISC_DATE d)
{
    unsigned a = 0, m = 0, dia = 0;
    FbClient::util()->decodeDate(d, &a, &m, &dia);
    return QDate(static_cast<int>(a), static_cast<int>(m), static_cast<int>(dia));
}

ISC_DATE codificarData(const QDate& d)
{
    return FbClient::util()->encodeDate(static_cast<unsigned>(d.year()), static_cast<unsigned>(d.month()),
                                        static_cast<unsigned>(d.day()));
}

ISC_TIME codificarHora(const QTime& h)
{
    return FbClient::util()->encodeTime(static_cast<unsigned>(h.hour()), static_cast<unsigned>(h.minute()),
                                        static_cast<unsigned>(h.second()), static_cast<unsigned>(h.msec() * 10));
}

} // namespace

// Registering lets the connection reach this Query while it lives. An empty text leaves it with no
// statement or parameters until setSql.
Query::Query(Connection& conexao, const QString& sql) : FConexao(conexao)
{
    FConexao.registrar(this);
    if (!sql.isEmpty())
        setSql(sql);
}

Query::~Query()
{
    liberarRecursos();
    FConexao.remover(this);
}

void Query::setSql(const QString& sql)
{
    // Changing the text drops the prepared statement, any cursor and the Query's own transaction.
    // All previous parameter values are lost, because the map is rebuilt from the new names.
    liberarRecursos();
    FSql = sql;
    FNomeados = NamedParameters::parse(sql);
    FParametros.clear();
    for (const QString& nome : std::as_const(FNomeados.names))
        FParametros.insert(nome, Parameter(nome));
    FColunas.clear();
    FIndice.clear();
    FLinha.clear();
    FLinhasAfetadas = 0;
}

void Query::setTransaction(Transaction* transacao)
{
    close();
    FTransacaoDada = transacao;
}

Parameter& Query::param(const QString& nome)
{
    // Lookup is upper-cased to match how parse stored the names, so param("id") finds :ID.
    auto it = FParametros.find(nome.toUpper());
    if (it == FParametros.end())
        throw DbError(QStringLiteral("Parâmetro \"%1\" não encontrado.").arg(nome));
    return it.value();
}

QString Query::fieldName(int indice) const
{
    // FColunas is a vector, and at() throws std::out_of_range for an index outside the columns.
    return FColunas.at(static_cast<std::size_t>(indice)).nome;
}

FieldType Query::fieldType(int indice) const
{
    return FColunas.at(static_cast<std::size_t>(indice)).tipo;
}

QString Query::fieldRelation(int indice) const
{
    return FColunas.at(static_cast<std::size_t>(indice)).relacao;
}

QString Query::fieldOrigin(int indice) const
{
    return FColunas.at(static_cast<std::size_t>(indice)).origem;
}

bool Query::hasField(const QString& nome) const
{
    return FIndice.contains(nome.toUpper());
}

Field Query::field(const QString& nome) const
{
    // With duplicate column names, the name resolves to the first of them; the later ones are
    // reachable only by index.
    const auto it = FIndice.constFind(nome.toUpper());
    if (it == FIndice.cend())
        throw DbError(QStringLiteral("Campo \"%1\" não encontrado.").arg(nome));
    return field(it.value());
}

Field Query::field(int indice) const
{
    const Coluna& c = FColunas.at(static_cast<std::size_t>(indice));
    // Before any row is fetched, FLinha may be shorter than the columns, and the field then reads
    // as NULL.
    return Field(c.nome, c.tipo, indice < FLinha.size() ? FLinha.at(indice) : QVariant());
}

// Picks the transaction for one execution and prepares the statement in it.
Transaction& Query::iniciarExecucao(bool& propria)
{
    // Every distinct name must be bound before any transaction is started or the statement is
    // prepared.
    for (const QString& nome : std::as_const(FNomeados.names)) {
        if (!FParametros.value(nome).isBound())
            throw DbError(QStringLiteral("Parâmetro \"%1\" sem valor.").arg(nome));
    }

    // A given transaction wins over the connection's default, and both are used only while active.
    // Neither is ended here, so propria stays false for them.
    if (FTransacaoDada) {
        if (!FTransacaoDada->isActive())
            throw DbError(QStringLiteral("A transação da consulta não está ativa."));
        preparar(*FTransacaoDada);
        return *FTransacaoDada;
    }
    if (FConexao.inTransaction()) {
        preparar(FConexao.defaultTransaction());
        return FConexao.defaultTransaction();
    }

    // A short transaction of its own: read-only for a plain SELECT, else read-write.
    const QString palavra = primeiraPalavra(FSql);
    const bool pareceLeitura = palavra == QLatin1String("SELECT") || palavra == QLatin1String("WITH");
    auto modoCerto = [&] {
        const bool leitura = pareceLeitura && (!FComando || FTipoComando == isc_info_sql_stmt_select);
        return leitura ? Transaction::Mode::ReadOnly : Transaction::Mode::ReadWrite;
    };
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        const Transaction::Mode modo = modoCerto();
        // The existing own transaction object is reused when its mode already fits. Otherwise it
        // is replaced by one of the right mode.
        if (!FPropria || FPropria->mode() != modo)
            FPropria = std::make_unique<Transaction>(FConexao, modo);
        FPropria->start();
        // propria is set before preparing so that the caller ends this transaction on any later
        // failure, while a preparation failure ends it right here.
        propria = true;
        try {
            preparar(*FPropria);
        } catch (...) {
            terminarPropria(false);
            throw;
        }
        if (modoCerto() == modo)
            return *FPropria;
        terminarPropria(false);
    }
    throw DbError(QStringLiteral("Não foi possível escolher a transação do comando."));
}

void Query::preparar(Transaction& t)
{
    // The statement is prepared only once per SQL text and reused by later executions in other
    // transactions. t serves only for preparing.
    if (FComando)
        return;
    if (FNomeados.sql.trimmed().isEmpty())
        throw DbError(QStringLiteral("Comando SQL vazio."));
    Firebird::IAttachment* anexo = FConexao.attachment();
    FComando = FbClient::call([&](auto* s) {
        // The statement is prepared in SQL dialect 3, with its metadata fetched during
        // preparation.
        return anexo->prepare(s, t.handle(), static_cast<unsigned>(FNomeados.sql.size()), FNomeados.sql.constData(),
                              3, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    });
    try {
        FbClient::call([&](auto* s) {
            FTipoComando = FComando->getType(s);
            FTemCursor = (FComando->getFlags(s) & Firebird::IStatement::FLAG_HAS_CURSOR) != 0;
            FMetaSaida = FComando->getOutputMetadata(s);
        });
        lerColunas();
    } catch (...) {
        // If reading the metadata fails, the half-prepared statement is freed, so the next
        // execution prepares it again from scratch.
        liberarRecursos();
        throw;
    }
}

void Query::lerColunas()
{
    FColunas.clear();
    FIndice.clear();
    FbClient::call([&](auto* s) {
        const unsigned n = FMetaSaida->getCount(s);
        FColunas.reserve(n);
        for (unsigned i = 0; i < n; ++i) {
            Coluna c;
            QString nome = QString::fromUtf8(FMetaSaida->getAlias(s, i));
            if (nome.isEmpty())
                nome = QString::fromUtf8(FMetaSaida->getField(s, i));
            c.nome = nome;
            c.relacao = QString::fromUtf8(FMetaSaida->getRelation(s, i));
            c.origem = QString::fromUtf8(FMetaSaida->getField(s, i));
            // Clearing the low bit removes Firebird's nullable flag, so the switches compare
            // against the base SQL types.
            c.tipoSql = FMetaSaida->getType(s, i) & ~1u;
            c.subTipo = static_cast<unsigned>(FMetaSaida->getSubType(s, i));
            c.tamanho = FMetaSaida->getLength(s, i);
            c.escala = FMetaSaida->getScale(s, i);
            c.offset = FMetaSaida->getOffset(s, i);
            c.offsetNulo = FMetaSaida->getNullOffset(s, i);
            c.tipo = tipoCampo(c.tipoSql, c.subTipo, c.escala, FMetaSaida->getCharSet(s, i));
            // Only the first column with a given upper-cased name is indexed.
            if (!FIndice.contains(nome.toUpper()))
                FIndice.insert(nome.toUpper(), static_cast<int>(FColunas.size()));
            FColunas.push_back(c);
        }
        // The output buffer covers the whole message, and offset and offsetNulo point into it.
        FBufferSaida.assign(FMetaSaida->getMessageLength(s), 0);
    });
    // One invalid QVariant per column, so the row reads as all NULL until a fetch fills it.
    FLinha = QList<QVariant>(static_cast<qsizetype>(FColunas.size()));
}

// Fills the input message. Each value goes with its own type (integer, scaled integer,
// UTF-8 text, date...) and the server converts it to the column's type, as it does for any
// client; a text or bytes value for a blob column is written as a blob first.
void Query::montarEntrada(Transaction& t)
{
    const qsizetype n = FNomeados.markers.size();
    // Libera releases the described metadata on every exit, including the DbError throws inside
    // the call below.
    Firebird::IMessageMetadata* descrita = FbClient::call([&](auto* s) { return FComando->getInputMetadata(s); });
    struct Libera
    {
        Firebird::IMessageMetadata* m;
        ~Libera() { m->release(); }
    } libera{descrita};

    std::vector<Entrada> assinatura(static_cast<std::size_t>(n));
    std::vector<QByteArray> dados(static_cast<std::size_t>(n));
    FbClient::call([&](auto* s) {
        // The number of "?" sent must equal the number the server found. Otherwise building the
        // message would read past either list.
        if (descrita->getCount(s) != static_cast<unsigned>(n))
            throw DbError(QStringLiteral("O comando tem %1 parâmetros e o servidor espera %2.")
                              .arg(n)
                              .arg(descrita->getCount(s)));
        for (unsigned i = 0; i < static_cast<unsigned>(n); ++i) {
            const Parameter& p = FParametros[FNomeados.markers.at(i)];
            // d is the server's description of the slot. It is used as is for NULL, and to choose
            // between a blob and a VARYING slot for text.
            Entrada d{descrita->getType(s, i) & ~1u, static_cast<unsigned>(descrita->getSubType(s, i)),
                      descrita->getLength(s, i), descrita->getCharSet(s, i), descrita->getScale(s, i)};
            Entrada& e = assinatura[i];
            switch (p.kind()) {
            case Parameter::Kind::Integer:
                // Each value describes its own type, and the server converts it to the column's
                // type.
                e = {SQL_LONG, 0, 4, 0, 0};
                break;
            case Parameter::Kind::Int64:
                e = {SQL_INT64, 0, 8, 0, 0};
                break;
            case Parameter::Kind::Currency:
                // A Currency goes as its raw() integer with scale -CasasDecimais, so the server
                // reads it back with that many decimal places.
                e = {SQL_INT64, 0, 8, 0, -Currency::CasasDecimais};
                break;
            case Parameter::Kind::Date:
                e = {SQL_TYPE_DATE, 0, 4, 0, 0};
                break;
            case Parameter::Kind::Time:
                e = {SQL_TYPE_TIME, 0, 4, 0, 0};
                break;
            case Parameter::Kind::DateTime:
                e = {SQL_TIMESTAMP, 0, 8, 0, 0};
                break;
            case Parameter::Kind::Text:
            case Parameter::Kind::Bytes: {
                const bool texto = p.kind() == Parameter::Kind::Text;
                dados[i] = texto ? p.value().toString().toUtf8() : p.value().toByteArray();
                // For a blob column, the bytes wait in dados until the blob is written below. The
                // message holds only its 8-byte id.
                if (d.tipoSql == SQL_BLOB) {
                    e = {SQL_BLOB, d.subTipo, 8, d.charset, 0};
                    break;
                }
                const auto tamanho = static_cast<unsigned>(dados[i].size());
                if (tamanho > MaiorVarchar)
                    throw DbError(QStringLiteral("Valor longo demais para o parâmetro \"%1\".").arg(p.name()));
                // The described length keeps the message layout stable between executions.
                const unsigned base = ehTexto(d.tipoSql) ? qMin(d.tamanho, MaiorVarchar) : 0u;
                e = {SQL_VARYING, 0, qMax(qMax(tamanho, base), 1u), texto ? CharsetUtf8 : CharsetOctets, 0};
                break;
            }
            default:  // NULL: the type the server described
                e = d;
                break;
            }
        }

        // The metadata and buffer are rebuilt only when some slot's type, length, charset or scale
        // changed since the last execution. Otherwise both are reused.
        if (!FMetaEntrada || assinatura != FAssinatura) {
            if (FMetaEntrada) {
                FMetaEntrada->release();
                FMetaEntrada = nullptr;
            }
            Firebird::IMetadataBuilder* construtor = descrita->getBuilder(s);
            try {
                for (unsigned i = 0; i < static_cast<unsigned>(n); ++i) {
                    const Entrada& e = assinatura[i];
                    // Every slot is marked nullable so that its null indicator can carry NULL
                    // whatever the value's kind.
                    construtor->setType(s, i, e.tipoSql | 1u);
                    construtor->setSubType(s, i, static_cast<int>(e.subTipo));
                    construtor->setLength(s, i, e.tamanho);
                    construtor->setCharSet(s, i, e.charset);
                    construtor->setScale(s, i, e.escala);
                }
                FMetaEntrada = construtor->getMetadata(s);
            } catch (...) {
                construtor->release();
                throw;
            }
            construtor->release();
            FAssinatura = assinatura;
            // A rebuilt buffer starts zeroed. The indicators below are written on every execution
            // because the buffer is reused.
            FBufferEntrada.assign(FMetaEntrada->getMessageLength(s), 0);
        }

        Firebird::IAttachment* anexo = FConexao.attachment();
        for (unsigned i = 0; i < static_cast<unsigned>(n); ++i) {
            const Parameter& p = FParametros[FNomeados.markers.at(i)];
            unsigned char* campo = FBufferEntrada.data() + FMetaEntrada->getOffset(s, i);
            const bool nulo = p.kind() == Parameter::Kind::Null;
            // -1 marks NULL and 0 marks a value. A NULL slot keeps the server's described type and
            // is left unwritten.
            gravarValor<short>(FBufferEntrada.data() + FMetaEntrada->getNullOffset(s, i), nulo ? -1 : 0);
            if (nulo)
                continue;
            switch (assinatura[i].tipoSql) {
            case SQL_LONG:
                gravarValor<ISC_LONG>(campo, p.value().toInt());
                break;
            case SQL_INT64:
                gravarValor<ISC_INT64>(campo, p.kind() == Parameter::Kind::Currency ? p.value().value<Currency>().raw()
                                                                                    : p.value().toLongLong());
                break;
            case SQL_TYPE_DATE:
                gravarValor<ISC_DATE>(campo, codificarData(p.value().value<TDateTime>().date()));
                break;
            case SQL_TYPE_TIME:
                gravarValor<ISC_TIME>(campo, codificarHora(p.value().value<TDateTime>().time()));
                break;
            case SQL_TIMESTAMP: {
                const TDateTime v = p.value().value<TDateTime>();
                ISC_TIMESTAMP ts{codificarData(v.date()), codificarHora(v.time())};
                gravarValor(campo, ts);
                break;
            }
            case SQL_VARYING: {
                const QByteArray& b = dados[i];
                // A 2-byte length is followed by the bytes. The slot's length is never below the
                // value's size, as chosen above.
                gravarValor<unsigned short>(campo, static_cast<unsigned short>(b.size()));
                std::memcpy(campo + 2, b.constData(), static_cast<std::size_t>(b.size()));
                break;
            }
            case SQL_BLOB: {
                const QByteArray& b = dados[i];
                ISC_QUAD id{};
                // The blob is created in the transaction that will run the statement, then written
                // in segments of at most 65535 bytes. 150000 bytes go as 65535, 65535 and 18930,
                // and an empty value writes no segment.
                Firebird::IBlob* blob = anexo->createBlob(s, t.handle(), &id, 0, nullptr);
                try {
                    for (qsizetype pos = 0; pos < b.size(); pos += 65535) {
                        const auto parte = static_cast<unsigned>(qMin<qsizetype>(65535, b.size() - pos));
                        blob->putSegment(s, parte, b.constData() + pos);
                    }
                    blob->close(s);
                } catch (...) {
                    blob->release();
                    throw;
                }
                // The id is stored only after the blob is closed, and only that id goes into the
                // message.
                gravarValor(campo, id);
                break;
            }
            default:
                break;
            }
        }
    });
}

void Query::decodificarLinha(Transaction& t)
{
    const unsigned char* buffer = FBufferSaida.data();
    for (std::size_t i = 0; i < FColunas.size(); ++i) {
        const Coluna& c = FColunas[i];
        QVariant& v = FLinha[static_cast<qsizetype>(i)];
        // A non-zero null indicator gives NULL, whatever bytes the value slot holds.
        if (lerValor<short>(buffer + c.offsetNulo) != 0) {
            v = QVariant();
            continue;
        }
        const unsigned char* p = buffer + c.offset;
        switch (c.tipoSql) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            // Each width is read at its own size, and a Numeric keeps its scale. With scale -2, a
            // raw 1234 goes to fromScaled(1234, 2).
            const std::int64_t inteiro = c.tipoSql == SQL_SHORT  ? lerValor<short>(p)
                                         : c.tipoSql == SQL_LONG ? lerValor<ISC_LONG>(p)
                                                                 : lerValor<ISC_INT64>(p);
            if (c.tipo == FieldType::Numeric)
                v = QVariant::fromValue(Currency::fromScaled(inteiro, -c.escala));
            else if (c.tipo == FieldType::Int64)
                v = QVariant::fromValue<qint64>(inteiro);
            else
                v = static_cast<int>(inteiro);
            break;
        }
        case SQL_FLOAT:
            v = static_cast<double>(lerValor<float>(p));
            break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            v = lerValor<double>(p);
            break;
        case SQL_BOOLEAN:
            v = *p != 0;
            break;
        case SQL_TEXT:
        case SQL_VARYING: {
            const bool varia = c.tipoSql == SQL_VARYING;
            const char* dados = reinterpret_cast<const char*>(varia ? p + 2 : p);
            // CHAR uses its full described byte length, since it carries no length prefix. VARYING
            // reads its 2-byte prefix.
            const qsizetype tamanho = varia ? lerValor<unsigned short>(p) : c.tamanho;
            if (c.tipo == FieldType::Bytes) {
                v = QByteArray(dados, tamanho);
            } else {
                QString texto = QString::fromUtf8(dados, tamanho);
                if (!varia) {
                    // CHAR comes padded with blanks; callers expect the text without them.
                    qsizetype fim = texto.size();
                    while (fim > 0 && texto.at(fim - 1) == QLatin1Char(' '))
                        --fim;
                    texto.truncate(fim);
                }
                v = texto;
            }
            break;
        }
        case SQL_TYPE_DATE:
            v = QVariant::fromValue(TDateTime::fromDate(dataDe(lerValor<ISC_DATE>(p))));
            break;
        case SQL_TYPE_TIME:
            v = QVariant::fromValue(TDateTime::fromTime(horaDe(lerValor<ISC_TIME>(p))));
            break;
        case SQL_TIMESTAMP: {
            const auto ts = lerValor<ISC_TIMESTAMP>(p);
            v = QVariant::fromValue(
                TDateTime::fromDateTime(dataDe(ts.timestamp_date), horaDe(ts.timestamp_time)));
            break;
        }
        case SQL_BLOB: {
            ISC_QUAD id = lerValor<ISC_QUAD>(p);
            Firebird::IAttachment* anexo = FConexao.attachment();
            QByteArray dados;
            FbClient::call([&](auto* s) {
                // The blob is read in the row's own transaction, in pieces of up to 32768 bytes.
                // RESULT_SEGMENT marks a partial piece and still appends; any other result ends
                // the loop.
                Firebird::IBlob* blob = anexo->openBlob(s, t.handle(), &id, 0, nullptr);
                try {
                    char pedaco[32768];
                    for (;;) {
                        unsigned lidos = 0;
                        const int r = blob->getSegment(s, sizeof pedaco, pedaco, &lidos);
                        if (r == Firebird::IStatus::RESULT_OK || r == Firebird::IStatus::RESULT_SEGMENT)
                            dados.append(pedaco, lidos);
                        else
                            break;
                    }
                    blob->close(s);
                } catch (...) {
                    blob->release();
                    throw;
                }
            });
            if (c.tipo == FieldType::TextBlob)
                v = QString::fromUtf8(dados);
            else
                v = dados;
            break;
        }
        default:
            v = QVariant();
            break;
        }
    }
}

void Query::open()
{
    close();
    // The hook runs after close() and before the parameters are checked, so it can still bind
    // them.
    if (FAntesDeAbrir)
        FAntesDeAbrir(*this);
    bool propria = false;
    Transaction& t = iniciarExecucao(propria);
    try {
        montarEntrada(t);
        FLinha = QList<QVariant>(static_cast<qsizetype>(FColunas.size()));
        if (FTemCursor) {
            // The cursor stays open on t, and FTransacaoCursor remembers t so that buscar can read
            // blobs in it.
            FCursor = FbClient::call([&](auto* s) {
                return FComando->openCursor(s, t.handle(), FMetaEntrada, FBufferEntrada.data(), FMetaSaida, 0);
            });
            FTransacaoCursor = &t;
            FAberta = true;
            FEof = false;
            // The first row is fetched at once. An empty result ends the cursor, and commits the
            // own transaction, inside this call.
            FTemLinha = buscar();
        } else {
            // EXECUTE PROCEDURE or RETURNING through open(): one row of values.
            FbClient::call([&](auto* s) {
                FComando->execute(s, t.handle(), FMetaEntrada, FBufferEntrada.data(), FMetaSaida, FBufferSaida.data());
            });
            FTemLinha = !FColunas.empty();
            if (FTemLinha)
                decodificarLinha(t);
            // With no cursor, the single row is decoded first and the own transaction committed
            // right after. FEof is true from the start when there are no columns.
            if (propria)
                terminarPropria(true);
            FAberta = true;
            FEof = !FTemLinha;
        }
    } catch (...) {
        // Any failure leaves the Query closed, with no cursor and without its own transaction,
        // before rethrowing.
        encerrarCursor(false);
        if (propria)
            terminarPropria(false);
        FAberta = false;
        FEof = true;
        FTemLinha = false;
        throw;
    }
}

bool Query::next()
{
    if (!FAberta)
        throw DbError(QStringLiteral("A consulta não está aberta."));
    if (FEof)
        return false;
    // Without a cursor, open() already delivered the only row.
    if (!FCursor) {
        FEof = true;
        return false;
    }
    return buscar();
}

bool Query::buscar()
{
    Transaction* t = FTransacaoCursor;
    int r = 0;
    try {
        // RESULT_OK means a row. Any other result means the end of the data.
        r = FbClient::call([&](auto* s) { return FCursor->fetchNext(s, FBufferSaida.data()); });
        if (r == Firebird::IStatus::RESULT_OK) {
            decodificarLinha(*t);
            return true;
        }
    } catch (...) {
        // A fetch or decode failure closes the cursor without committing the own transaction.
        encerrarCursor(false);
        FEof = true;
        throw;
    }
    FEof = true;
    // Running out of rows commits the own transaction.
    encerrarCursor(true);
    return false;
}

void Query::encerrarCursor(bool confirmarPropria)
{
    if (FCursor) {
        try {
            // If the close fails, the cursor is released instead, and the pointer is cleared
            // either way.
            FbClient::call([&](auto* s) { FCursor->close(s); });
        } catch (const DbError&) {
            FCursor->release();  // the transaction or attachment is already gone
        }
        FCursor = nullptr;
    }
    FTransacaoCursor = nullptr;
    // The own transaction ends together with the cursor. A commit failure is only logged, so
    // close() does not throw for it.
    if (FPropria && FPropria->isActive()) {
        try {
            terminarPropria(confirmarPropria);
        } catch (const DbError& erro) {
            // Nothing is left to keep; the failure only goes to the log.
            FailureLog::report(QStringLiteral("Query: fim da transação própria"), erro.mensagem());
        }
    }
}

void Query::terminarPropria(bool confirmar)
{
    if (!FPropria || !FPropria->isActive())
        return;
    if (!confirmar) {
        // Without confirmation, the transaction is handed to abandonar and no commit is tried.
        FPropria->abandonar();
        return;
    }
    try {
        // A failed commit is followed by abandonar before rethrowing, so the own transaction is
        // not left active.
        FPropria->commit();
    } catch (...) {
        FPropria->abandonar();
        throw;
    }
}

void Query::close()
{
    // Closing a cursor before its last row still commits the own transaction.
    encerrarCursor(true);
    FAberta = false;
    FEof = true;
    FTemLinha = false;
}

// Prepares only to get the statement's metadata. With no usable transaction, a read-only one is
// opened for it and rolled back, and the prepared statement is kept for later executions.
void Query::prepare()
{
    close();
    if (FTransacaoDada && FTransacaoDada->isActive()) {
        preparar(*FTransacaoDada);
        return;
    }
    if (FConexao.inTransaction()) {
        preparar(FConexao.defaultTransaction());
        return;
    }
    Transaction t(FConexao, Transaction::Mode::ReadOnly);
    t.start();
    preparar(t);
    t.rollback();
}

void Query::execute()
{
    close();
    bool propria = false;
    Transaction& t = iniciarExecucao(propria);
    try {
        // The cursor flag is known only after preparing, so this check comes after
        // iniciarExecucao, and the catch ends any own transaction.
        if (FTemCursor)
            throw DbError(QStringLiteral("O comando devolve linhas: use open()."));
        montarEntrada(t);
        FLinha = QList<QVariant>(static_cast<qsizetype>(FColunas.size()));
        FbClient::call([&](auto* s) {
            // An output message is passed only when the statement has columns, as with RETURNING
            // or EXECUTE PROCEDURE.
            FComando->execute(s, t.handle(), FMetaEntrada, FBufferEntrada.data(), FColunas.empty() ? nullptr : FMetaSaida,
                              FColunas.empty() ? nullptr : FBufferSaida.data());
            FLinhasAfetadas = static_cast<qint64>(FComando->getAffectedRecords(s));
        });
        if (!FColunas.empty())
            decodificarLinha(t);
        if (propria)
            terminarPropria(true);
    } catch (...) {
        if (propria)
            terminarPropria(false);
        throw;
    }
}

void Query::liberarRecursos()
{
    // Here the own transaction is not committed: encerrarCursor is given false, and any remaining
    // one is handed to abandonar and dropped.
    encerrarCursor(false);
    FAberta = false;
    FEof = true;
    FTemLinha = false;
    if (FPropria) {
        FPropria->abandonar();
        // Resetting means the next execution creates a new transaction object.
        FPropria.reset();
    }
    if (FMetaEntrada) {
        FMetaEntrada->release();
        FMetaEntrada = nullptr;
    }
    FAssinatura.clear();
    if (FMetaSaida) {
        FMetaSaida->release();
        FMetaSaida = nullptr;
    }
    if (FComando) {
        try {
            FbClient::call([&](auto* s) { FComando->free(s); });
        } catch (const DbError&) {
            // If freeing fails, the statement is released instead, and the pointer is cleared
            // either way.
            FComando->release();  // the attachment is gone with the statement
        }
        FComando = nullptr;
    }
}

// Only a cursor running in t is closed. Cursors in other transactions stay open.
void Query::transacaoTerminando(Transaction* t)
{
    if (FCursor && FTransacaoCursor == t) {
        encerrarCursor(false);
        FEof = true;
    }
}
