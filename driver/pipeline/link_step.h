// The link step every link of the pipeline goes through, host or device: the post-link
// adjustment, then the link step the target kind installed.
#pragma once

// The post-link adjustment, then the target's link step; the link step's status (the post-link
// tool is the caller's).
int drv_run_link_step();
