/*
 * Runs the --serve web server on cpp-httplib. RunPageServer blocks the stop signals, starts the
 * explode services, binds a port and listens on a second thread while the main thread waits in
 * sigwait. Routes sets up a pre-routing length check, the static page assets, the preview
 * stylesheet, the options table, the POST /explode handler and headers added to every answer.
 * Explode checks the multipart upload, turns its fields into tool options and gives the uploads to
 * ExplodeUploads under a service lease.
 */
#include "tools/page/pageserver.h"

#include <httplib.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <iostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tools/preview/explodepreview.h"
#include "tools/commandline/fileexplode.h"
#include "tools/page/explodeservice.h"
#include "tools/page/pageassets.h"
#include "tools/page/pageexplode.h"
#include "tools/page/pageoptions.h"
#include "tools/report/reportjson.h"
#include "tools/commandline/workerpool.h"

namespace tools {
namespace {

const char kJson[] = "application/json";
// Threads that read requests; more requests than this wait in the queue of connections.
constexpr std::size_t kRequestThreads = 16;

void Refuse(httplib::Response& response, int status, const std::string& why) {
  response.status = status;
  // Every refusal has the same shape, {"error": "..."}, which is also what ExplodeUploads' callers
  // see for a 500.
  response.set_content("{\"error\":" + JsonString(why) + "}", kJson);
}

void Explode(const httplib::Request& request, httplib::Response& response, ExplodeServices* services) {
  if (!request.is_multipart_form_data())
    return Refuse(response, 415, "the upload is to be multipart/form-data, with the scores as \"file\" fields");
  std::vector<Upload> uploads;
  std::vector<std::pair<std::string, std::string>> fields;
  bool pictures = true;
  // request.files holds multipart parts keyed by field name, and several "file" parts can appear
  // in one request.
  for (const auto& item : request.files) {
    const httplib::MultipartFormData& part = item.second;
    if (item.first == "file") {
      if (part.filename.empty()) return Refuse(response, 400, "a \"file\" field without a file name");
      uploads.push_back(Upload{part.filename, part.content});
    } else if (item.first == "pictures") {
      // Pictures stay on unless the field is exactly "off", and an absent field keeps them on.
      pictures = part.content != "off";
    } else {
      // Every other part is taken as an option field and is checked later by PageArguments.
      fields.emplace_back(item.first, part.content);
    }
  }
  if (uploads.empty()) return Refuse(response, 400, "the upload holds no file");
  // More than kPageFileLimit files, for example 65, are refused as a whole with 413.
  if (uploads.size() > kPageFileLimit)
    return Refuse(response, 413, "at most " + std::to_string(kPageFileLimit) + " files at once");
  std::vector<std::string> arguments;
  std::string problem = PageArguments(fields, &arguments);
  ToolOptions options;
  // The arguments go through the same parser a job uses, so a bad value gets a 400 here before any
  // file is written or any worker runs.
  if (problem.empty()) problem = ParseJobOptions(arguments, &options);
  if (!problem.empty()) return Refuse(response, 400, problem);

  std::string failure;
  std::string json;
  {
    // The lease lives only inside this block, so it is handed back before memory is trimmed and
    // the answer is set.
    ExplodeServices::Lease service(services, services->Take());
    json = ExplodeUploads(&service, arguments, uploads, pictures, &failure);
  }
  // Hands the request's memory back to the system rather than keeping it for the next one.
  malloc_trim(0);
  // ExplodeUploads answers "" only when it cannot make its request folder, so that case becomes a
  // 500 carrying its reason.
  if (json.empty()) return Refuse(response, 500, failure);
  response.set_content(json, kJson);
}

void Serve(httplib::Server* server, const PageAsset& asset) {
  // The lambda captures asset by reference, so the PageAsset must outlive the server; Routes
  // passes elements of the vector that PageAssets() returns by reference.
  server->Get(asset.path, [&asset](const httplib::Request&, httplib::Response& response) {
    response.set_content(asset.text, asset.type);
  });
}

// Refuses an upload by its declared length before its body is read.
httplib::Server::HandlerResponse CheckLength(const httplib::Request& request, httplib::Response& response) {
  // A request without Content-Length, such as a chunked one, goes on to routing, where
  // set_payload_max_length still applies.
  if (!request.has_header("Content-Length")) return httplib::Server::HandlerResponse::Unhandled;
  const std::string length = request.get_header_value("Content-Length");
  // The cap of 18 digits keeps std::stoull within range, since 10^18 - 1 is far below 2^64.
  if (length.empty() || length.size() > 18 || length.find_first_not_of("0123456789") != std::string::npos) {
    Refuse(response, 400, "the Content-Length is not a number");
  } else if (std::stoull(length) > kPageUploadLimit) {
    // The limit is shifted right by 20 to give MiB: 32 MiB for kPageUploadLimit.
    Refuse(response, 413, "an upload may hold " + std::to_string(kPageUploadLimit >> 20) + " MiB at most");
  } else {
    return httplib::Server::HandlerResponse::Unhandled;
  }
  // The body is not read: the connection ends with the answer.
  response.set_header("Connection", "close");
  // Handled stops routing, so no route handler sees a request refused here.
  return httplib::Server::HandlerResponse::Handled;
}

void Routes(httplib::Server* server, ExplodeServices* services) {
  // Runs before route matching, for every request.
  server->set_pre_routing_handler(CheckLength);
  for (const PageAsset& asset : PageAssets()) Serve(server, asset);
  server->Get("/preview.css", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(PreviewStyle(), "text/css; charset=utf-8");
  });
  server->Get("/options", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(PageOptionsJson(), kJson);
  });
  server->Post("/explode", [services](const httplib::Request& request, httplib::Response& response) {
    Explode(request, response, services);
  });
  // Runs after each handled request, including refusals, so every answer carries these headers.
  server->set_post_routing_handler([](const httplib::Request&, httplib::Response& response) {
    // Nothing the page shows may come from elsewhere or run from an upload.
    response.set_header("Content-Security-Policy",
                        "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:");
    response.set_header("X-Content-Type-Options", "nosniff");
    // no-store keeps browsers from caching results or the page between runs.
    response.set_header("Cache-Control", "no-store");
  });
}

}  // namespace

int RunPageServer(const ToolOptions& options) {
  // SIGINT and SIGTERM are waited for below; every thread started from here on inherits the mask.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  // sigwait only receives signals that are blocked, and a thread with them unblocked could take
  // the signal instead, so the mask is set before any thread starts.
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
  // With SIGPIPE ignored, a write to a socket the browser closed fails with an error instead of
  // ending the process.
  std::signal(SIGPIPE, SIG_IGN);

  // The services are forked first, while this process has no other thread.
  ExplodeServices services;
  // jobs of 0 or below means one service per core.
  const std::string failure = services.Start(options.jobs > 0 ? options.jobs : WorkerPool::CoreCount());
  if (!failure.empty()) {
    std::cerr << "explode-layers: " << failure << "\n";
    return kFailure;
  }
  httplib::Server server;
  // Sixteen request threads read requests in parallel, while explosion itself is limited by the
  // services' lease count.
  server.new_task_queue = [] { return new httplib::ThreadPool(kRequestThreads); };
  server.set_payload_max_length(kPageUploadLimit);
  // A client that sends nothing for 5 seconds has its read given up.
  server.set_read_timeout(5, 0);
  // SO_REUSEADDR alone: a port another server holds is refused rather than shared.
  server.set_socket_options([](int socket) {
    int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  Routes(&server, &services);
  // A given port is bound exactly, with -1 on failure; port 0 lets bind_to_any_port pick one and
  // answer it, or a value of 0 or below on failure.
  const int port = options.port > 0 ? (server.bind_to_port(options.address.c_str(), options.port) ? options.port : -1)
                                    : server.bind_to_any_port(options.address.c_str());
  if (port <= 0) {
    std::cerr << "explode-layers: cannot listen on " << options.address << ":" << options.port << " ("
              << std::strerror(errno) << ")\n";
    return kFailure;
  }
  const std::string host = options.address.find(':') != std::string::npos ? "[" + options.address + "]" : options.address;
  std::cout << "http://" << host << ":" << port << "/" << std::endl;
  std::cerr << "explode-layers: open that address in a browser; Ctrl-C stops the server\n";

  bool served = true;
  std::thread listener([&server, &served] {
    // Returns when stop() is called or when listening fails.
    served = server.listen_after_bind();
    // A server that stopped by itself wakes the wait below.
    if (!served) kill(getpid(), SIGTERM);
  });
  int signal = 0;
  // The signal number is not used; either stop signal leads to the same shutdown.
  sigwait(&stops, &signal);
  server.stop();
  // Joining after stop() makes sure no request thread still uses services when they are destroyed.
  listener.join();
  std::cerr << "explode-layers: the server stopped\n";
  // The exit status follows what listen_after_bind reported.
  return served ? kSuccess : kFailure;
}

}  // namespace tools
